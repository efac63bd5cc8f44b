#pragma once
// The plain exception class of the platform: a message text and nothing else. Every exception the
// system raises derives from it, so the boundary of a user action catches `const Exception&` (or
// std::exception) and shows or logs `Message()`.
#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FWhat(FMessage.toUtf8()) {}

    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FWhat.constData(); }

private:
    QString FMessage;
    QByteArray FWhat; // UTF-8 copy kept alive for what()
};
