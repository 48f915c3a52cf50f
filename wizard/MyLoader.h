#pragma once
// The animated busy indicator (":/resources/Loader.gif").

#include <QLabel>

class MyLoader : public QLabel
{
    Q_OBJECT
public:
    MyLoader();
};
