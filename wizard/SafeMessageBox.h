#pragma once
// A modal message box during which DeviceManager holds back deviceError() and
// netwInterfaceChange(). When one arrived while the box was open, it is delivered as the box
// closes (its receivers run before the call returns) and the box reports no answer: 0 from
// the static forms, -1 from exec(). fatalError(int) is never held. Boxes may nest: the hold
// lasts until the outermost box closes.
//
// Links in a box's texts open only through the https-only opener (HttpsLinks.h); a text is a
// tab stop only for its links. The box opens with its default button focused, so Space and
// Return press it.
//
// Every box runs through one runner. The default runs the QMessageBox modally; tests install
// one that answers from a preset table without a modal loop.

#include <QMessageBox>

#include <functional>

class DeviceManager;

class SafeMessageBox : public QMessageBox
{
public:
    // Runs a built box and returns what QMessageBox::exec() would: the pressed standard button.
    using Runner = std::function<int(SafeMessageBox &box)>;

    SafeMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                   DeviceManager *deviceManager,
                   QMessageBox::StandardButtons buttons = QMessageBox::NoButton,
                   QWidget *parent = nullptr,
                   Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    int exec() override;

    static int critical(QWidget *parent, const QString &title, const QString &text,
                        DeviceManager *deviceManager,
                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static int information(QWidget *parent, const QString &title, const QString &text,
                           DeviceManager *deviceManager,
                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static int question(QWidget *parent, const QString &title, const QString &text,
                        DeviceManager *deviceManager,
                        QMessageBox::StandardButtons buttons = QMessageBox::StandardButtons(
                            QMessageBox::Yes | QMessageBox::No),
                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static int warning(QWidget *parent, const QString &title, const QString &text,
                       DeviceManager *deviceManager,
                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // Replaces the runner for every box from now on; an empty runner restores the default.
    static void setRunner(Runner runner);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The default button, else the first button in the box's tab order, takes the focus.
    void focusDefaultButton();
    // After the toolkit sized the box: a width nearby at which the text leaves no character
    // alone on a line (Chinese and Japanese texts break between any two characters).
    void fitTextWidth();

    DeviceManager *deviceManager;
};
