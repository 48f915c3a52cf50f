#pragma once
// Widths at which a wrapped text reads well. Chinese and Japanese lines may break between any
// two characters, so a width that suits a Latin text can leave a single character alone on
// the last line of a paragraph (or break a two-character word into halves on two lines).
// GUI thread only (the texts are laid out with the widget fonts).

#include <QFont>
#include <QString>

class QLabel;

// True when text (rich or plain, as Qt::mightBeRichText tells), wrapped at width pixels in
// font, leaves a line holding a single letter or digit in a paragraph that has more.
bool leavesLoneCharacter(const QString &text, const QFont &font, int width);

// The width nearest to width, not more than maxExtra wider nor narrower than width - maxExtra
// / 2, at which none of the labels' texts (each at width plus its own offset, offsets[i]
// being labels[i]'s width minus width) leaves a lone character; width when there is none.
int widthWithoutLoneCharacter(const QList<const QLabel *> &labels, const QList<int> &offsets,
                              int width, int maxExtra);
