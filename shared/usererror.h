// The one error type of the cores: a message meant for the user, thrown where an operation cannot go on.
#pragma once

#include <exception>
#include <QByteArray>
#include <QString>

class UserError : public std::exception
{
public:
    explicit UserError(const QString &message) : m_message(message), m_utf8(message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
