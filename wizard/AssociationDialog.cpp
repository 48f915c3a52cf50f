#include "AssociationDialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <cmath>

#include "ApiManager.h"
#include "DeviceManager.h"
#include "HttpsLinks.h"
#include "MessageCatalogue.h"
#include "TextFit.h"
#include "WaitTextFocus.h"

namespace {

constexpr int kMinimumWidthChars = 50;

QString text(int row)
{
    return QString::fromUtf8(uiText(MessageId(row)));
}

// Something, an at sign, something, a dot, something; no blank anywhere. Anchored, so a
// trailing newline (a pasted address) does not match.
bool plausibleEmail(const QString &email)
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("\\S+@\\S+\\.\\S+")));
    return re.match(email).hasMatch();
}

} // namespace

AssociationDialog::AssociationDialog(DeviceManager *devices, ApiManager *api, QWidget *parent)
    : QDialog(parent), deviceManager(devices), apiManager(api), messageLabel(new QLabel),
      emailEdit(new QLineEdit), passwordEdit(new QLineEdit),
      associateButton(new QPushButton(text(10))),
      waitFocus(new WaitTextFocus(this, [this] {
          // Nothing takes the keys: the focus is on nothing, or on a field the wait disabled.
          const QWidget *current = focusWidget();
          return !current || !current->isEnabled() || !current->isVisible();
      }))
{
    setObjectName(QStringLiteral("associationDialog"));
    setWindowTitle(text(MsgWizardTitle));

    heading = new QLabel(QStringLiteral("<h2>") + text(18) + QStringLiteral("</h2>"));
    heading->setObjectName(QStringLiteral("headingLabel"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);

    intro = new QLabel(text(19));
    intro->setObjectName(QStringLiteral("introLabel"));
    intro->setWordWrap(true);
    routeLinksThroughHttps(intro);

    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageLabel->setWordWrap(true);
    messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    routeLinksThroughHttps(messageLabel);
    // Room for three lines of message, so the dialog does not jump when one appears.
    messageLabel->setMinimumHeight(
        3 * qMax(messageLabel->minimumSizeHint().height(), messageLabel->fontMetrics().height()));

    emailEdit->setObjectName(QStringLiteral("emailEdit"));
    emailEdit->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                      Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);

    associateButton->setObjectName(QStringLiteral("associateButton"));
    associateButton->setDefault(true);
    auto *cancelButton = new QPushButton(QCoreApplication::translate("QWizard", "Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Return presses the focused button, as in every dialog: a focused Cancel cancels, and
    // with the focus in a field Return presses Associate, the default button.

    auto *emailLabel = new QLabel(text(55));
    emailLabel->setObjectName(QStringLiteral("emailLabel"));
    emailLabel->setBuddy(emailEdit);
    auto *passwordLabel = new QLabel(text(57));
    passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    passwordLabel->setBuddy(passwordEdit);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(associateButton, 0, Qt::AlignRight);
    buttons->addWidget(cancelButton, 0, Qt::AlignLeft);

    auto *grid = new QGridLayout(this);
    grid->addWidget(heading, 0, 0, 1, 2);
    grid->addWidget(intro, 1, 0, 1, 2);
    grid->addWidget(messageLabel, 2, 0, 1, 2);
    grid->addWidget(emailLabel, 3, 0, Qt::AlignRight);
    grid->addWidget(emailEdit, 3, 1);
    grid->addWidget(passwordLabel, 4, 0, Qt::AlignRight);
    grid->addWidget(passwordEdit, 4, 1);
    grid->addLayout(buttons, 5, 0, 1, 2, Qt::AlignCenter);
    grid->setRowStretch(1, 1);
    // Wrapped texts would otherwise make a tall, narrow column: about fifty characters wide,
    // and at least as wide as the heading on one line (a Chinese or Japanese heading would
    // otherwise break inside a word), capped by the screen.
    QTextDocument headingText;
    headingText.setDefaultFont(heading->font());
    headingText.setDocumentMargin(0);
    headingText.setHtml(heading->text());
    const QMargins margins = grid->contentsMargins();
    int minimum =
        qMax(fontMetrics().averageCharWidth() * kMinimumWidthChars,
             int(std::ceil(headingText.idealWidth())) + margins.left() + margins.right() + 2);
    if (const QScreen *s = screen())
        minimum = qMin(minimum, s->availableGeometry().width() * 9 / 10);
    setMinimumWidth(minimum);
    fitTextWidth(minimum);

    // Tab follows the screen: the text's links, the message's, the fields, then the buttons.
    setTabOrder(intro, messageLabel);
    setTabOrder(messageLabel, emailEdit);
    setTabOrder(emailEdit, passwordEdit);
    setTabOrder(passwordEdit, associateButton);
    setTabOrder(associateButton, cancelButton);

    connect(emailEdit, &QLineEdit::textEdited, this, &AssociationDialog::loginValidator);
    connect(passwordEdit, &QLineEdit::textEdited, this, &AssociationDialog::loginValidator);
    connect(associateButton, &QPushButton::clicked, this, &AssociationDialog::associate);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    loginValidator();
}

QString AssociationDialog::email() const
{
    return emailEdit->text();
}

void AssociationDialog::open()
{
    loginValidator();
    focusLoginField();
    QDialog::open();
}

void AssociationDialog::focusLoginField()
{
    QLineEdit *field = emailEdit->text().isEmpty() ? emailEdit : passwordEdit;
    field->setFocus(Qt::OtherFocusReason);
    // A password kept after a refusal is replaced by what is typed next.
    field->selectAll();
}

void AssociationDialog::done(int r)
{
    passwordEdit->clear();
    setLinkText(messageLabel, QString());
    describeLogin(QString());
    waiting = false;
    waitFocus->drop();
    disconnect(apiManager, nullptr, this, nullptr);
    emailEdit->setEnabled(true);
    passwordEdit->setEnabled(true);
    QDialog::done(r);
}

void AssociationDialog::fitTextWidth(int width)
{
    // Every wrapped text spans the grid's two columns: its width is the dialog's less the
    // margins.
    const QMargins margins = layout()->contentsMargins();
    const int offset = -(margins.left() + margins.right());
    const int w = widthWithoutLoneCharacter({heading, intro, messageLabel},
                                            {offset, offset, offset}, width, width / 3);
    if (w != width || w != this->width()) {
        layout()->activate();
        const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w)
                                                    : layout()->totalMinimumSize().height();
        resize(w, qMax(h, height()));
    }
}

void AssociationDialog::describeLogin(const QString &refusal)
{
    // The refusal stands above the fields, out of the focus: the fields the focus returns to
    // read it while it is shown.
    const QString plain = QTextDocumentFragment::fromHtml(refusal).toPlainText();
    emailEdit->setAccessibleDescription(plain);
    passwordEdit->setAccessibleDescription(plain);
}

void AssociationDialog::showMessage(const QString &message)
{
    describeLogin(QString());
    setLinkText(messageLabel, message);
    fitTextWidth(qMax(width(), minimumWidth()));
    // A longer message than the room kept for it makes the open dialog taller, never clipped.
    if (QLayout *l = layout()) {
        l->activate();
        const int needed = l->totalHeightForWidth(width());
        if (needed > height())
            resize(width(), needed);
    }
}

void AssociationDialog::loginValidator()
{
    associateButton->setEnabled(!waiting && plausibleEmail(emailEdit->text()) &&
                                !passwordEdit->text().isEmpty());
}

void AssociationDialog::associate()
{
    if (waiting)
        return;
    showMessage(text(58));
    // The message names the wait: the password gives up the focus before the fields are
    // disabled (so it never passes to Cancel, where one Space would end the sign-in), and the
    // message takes it if the cloud has not answered a moment later.
    waitFocus->hold(messageLabel);
    waiting = true;
    associateButton->setEnabled(false);
    emailEdit->setEnabled(false);
    passwordEdit->setEnabled(false);
    disconnect(apiManager, &ApiManager::completed, this, nullptr);
    connect(apiManager, &ApiManager::completed, this, &AssociationDialog::associateComplete);
    apiManager->associateDevice(emailEdit->text(), passwordEdit->text(),
                                deviceManager->deviceId(false), deviceManager->deviceSecret(false));
}

void AssociationDialog::associateComplete(bool success, QVariantMap body)
{
    disconnect(apiManager, &ApiManager::completed, this, nullptr);
    if (!waiting)
        return;
    waiting = false;
    waitFocus->drop();
    if (success) {
        setLinkText(messageLabel, QString());
        describeLogin(QString());
        accept();
        return;
    }
    const bool refused = body.value(QStringLiteral("idFail")).toBool();
    showMessage(text(refused ? 11 : 7));
    describeLogin(messageLabel->text());
    emailEdit->setEnabled(true);
    passwordEdit->setEnabled(true);
    loginValidator();
    // The message held the focus while the cloud was asked.
    focusLoginField();
}
