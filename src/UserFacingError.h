#pragma once

#include <QException>
#include <QString>

#include <string>
#include <utility>

// A failure the module describes in the user's words. The message box shows
// `message` and keeps `hostText`, the host's own wording with its command names
// and ids, in its details. As a QException it crosses from a pool thread to the
// dialog as itself, both parts intact.
class UserFacingError : public QException
{
public:
    explicit UserFacingError(QString message, QString hostText = {})
        : message_(std::move(message))
        , hostText_(std::move(hostText))
        , what_((hostText_.isEmpty() ? message_ : message_ + QStringLiteral("\n\n") + hostText_).toStdString())
    {}

    const QString& message() const { return message_; }
    const QString& hostText() const { return hostText_; }

    const char* what() const noexcept override { return what_.c_str(); }
    void raise() const override { throw *this; }
    UserFacingError* clone() const override { return new UserFacingError(*this); }

private:
    QString message_;
    QString hostText_;
    std::string what_;
};
