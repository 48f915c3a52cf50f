#pragma once
// The lines of a label's text as the label wraps it, each with its letters and digits only,
// laid out here apart from the code under test: a line of one letter is a character left
// alone (Chinese and Japanese texts break between any two characters).

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "MessageCatalogue.h"

// One row per catalogue column, in an int column "language".
inline void addLanguageRows()
{
    QTest::addColumn<int>("language");
    for (int l = 0; l < LanguageCount; ++l)
        QTest::newRow(languageNames[l]) << l;
}

// A catalogue column and desktop font sizes for a test, both put back at its end.
class TextSetting
{
public:
    explicit TextSetting(int language) : desktopFont(QApplication::font())
    {
        setLanguage(language);
    }
    ~TextSetting()
    {
        setLanguage(EnglishLanguage);
        QApplication::setFont(desktopFont);
    }
    void setPoints(int points)
    {
        QFont font = desktopFont;
        font.setPointSize(points);
        QApplication::setFont(font);
    }

private:
    QFont desktopFont;
};

inline QStringList wrappedLines(const QLabel *label)
{
    QTextDocument doc;
    doc.setDefaultFont(label->font());
    doc.setDocumentMargin(0);
    doc.setHtml(label->text());
    doc.setTextWidth(label->contentsRect().width());
    (void)doc.size(); // lays the blocks out
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (int i = 0; b.layout() && i < b.layout()->lineCount(); ++i) {
            const QTextLine line = b.layout()->lineAt(i);
            QString letters;
            for (const QChar c : b.text().mid(line.textStart(), line.textLength()))
                if (c.isLetterOrNumber())
                    letters += c;
            out << letters;
        }
    }
    return out;
}
