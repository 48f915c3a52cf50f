#pragma once
// The account dialog: attaches the station to an existing cloud account from its e-mail and
// password. It stays open with a message when the cloud refuses, and closes with result 1
// once the station is attached; the final page then reads email().
//
// The password is masked, sent only with the account token request (ApiManager checks it with
// the server on every association: a cached account token is reused only for the same e-mail
// and password), never logged, and emptied whenever the dialog closes. Every close (Associate's
// success, Cancel, Esc, the window's close button) goes through done(), which also drops every
// connection from the cloud client, so a late reply reaches nobody.

#include <QDialog>
#include <QVariantMap>

class ApiManager;
class DeviceManager;
class QLabel;
class WaitTextFocus;
class QLineEdit;
class QPushButton;

class AssociationDialog : public QDialog
{
    Q_OBJECT
public:
    AssociationDialog(DeviceManager *devices, ApiManager *api, QWidget *parent);

    // The e-mail address as entered; kept after the dialog closes.
    QString email() const;

public slots:
    // Window-modal; the result comes by finished(int).
    void open() override;
    void done(int r) override;

private slots:
    void loginValidator();
    void associate();
    void associateComplete(bool success, QVariantMap body);

private:
    // Shows message above the fields; a refusal read with the fields ends with it.
    void showMessage(const QString &message);
    // The login fields read refusal (rich text read plain) as their description; empty: none.
    void describeLogin(const QString &refusal);
    // The e-mail field while it is empty, else the password field, takes the focus.
    void focusLoginField();
    // Sizes the dialog near width so that no wrapped text leaves a character alone on a line.
    void fitTextWidth(int width);

    DeviceManager *deviceManager;
    ApiManager *apiManager;
    QLabel *heading = nullptr;    // objectName "headingLabel"
    QLabel *intro = nullptr;      // objectName "introLabel"
    QLabel *messageLabel;         // objectName "messageLabel"
    QLineEdit *emailEdit;         // objectName "emailEdit"
    QLineEdit *passwordEdit;      // objectName "passwordEdit"
    QPushButton *associateButton; // objectName "associateButton"; the default button
    bool waiting = false;         // an association request is in flight
    // The focus while the cloud is asked: off the password at once, on the message later.
    WaitTextFocus *waitFocus;
};
