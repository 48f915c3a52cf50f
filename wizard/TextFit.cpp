/*
 * Lays a text out off screen to see how it would wrap, and tries widths around a wanted one until
 * every wrapping label passes that test. The search runs the test with each label's own font and
 * inner width, and gives up on a width at the first label that fails. Nothing is kept between
 * calls, and no label is changed.
 */
#include "TextFit.h"

#include <QLabel>
#include <QList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

constexpr int kStep = 8; // pixels between the widths tried

} // namespace

bool leavesLoneCharacter(const QString &text, const QFont &font, int width)
{
    if (width <= 0 || text.isEmpty())
        return false;
    QTextDocument doc;
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    if (Qt::mightBeRichText(text))
        doc.setHtml(text);
    else
        doc.setPlainText(text);
    doc.setTextWidth(width);
    (void)doc.size(); // lays the blocks out
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout || layout->lineCount() < 2)
            continue;
        const QString blockText = block.text();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // Punctuation and spaces do not count, so a line with one letter and a full stop is
            // still a lone character.
            int letters = 0;
            for (const QChar c : blockText.mid(line.textStart(), line.textLength()))
                if (c.isLetterOrNumber())
                    ++letters;
            if (letters == 1)
                return true;
        }
    }
    return false;
}

int widthWithoutLoneCharacter(const QList<const QLabel *> &labels, const QList<int> &offsets,
                              int width, int maxExtra)
{
    const auto readsWell = [&](int w) {
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const QLabel *label = labels.at(i);
            // A negative indent is the default (none without a frame).
            const int labelWidth =
                w + offsets.value(i) - label->margin() * 2 - qMax(0, label->indent());
            if (label->wordWrap() && leavesLoneCharacter(label->text(), label->font(), labelWidth))
                return false;
        }
        return true;
    };
    // Wider first (a wider box has room), then narrower, each a step further out.
    for (int d = 0; d <= maxExtra; d += kStep) {
        if (readsWell(width + d))
            return width + d;
        if (d > 0 && d <= maxExtra / 2 && readsWell(width - d))
            return width - d;
    }
    return width;
}
