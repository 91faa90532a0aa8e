#pragma once

#include <QString>
#include <stdexcept>

namespace shared {

// An error raised by the library itself rather than by the database engine: what() is the Portuguese
// text the user sees (and the text the error dialog hands to the server for wording); the technical
// text, when there is one, keeps what the engine or the system said so it is not lost.
class GeneralError : public std::runtime_error {
public:
    explicit GeneralError(const QString& message, const QString& technicalText = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_technicalText(technicalText) {}

    const QString& message() const { return m_message; }
    const QString& technicalText() const { return m_technicalText; }

private:
    QString m_message;
    QString m_technicalText;
};

} // namespace shared
