#include "MyLoader.h"

#include <QMovie>

MyLoader::MyLoader()
{
    setObjectName(QStringLiteral("loader"));
    // The format comes from the data, so the resource's name carries no meaning.
    auto *movie = new QMovie(QStringLiteral(":/resources/Loader.gif"), QByteArray(), this);
    setMovie(movie);
    movie->start();
}
