#pragma once

#include "Uad.h"

#include <QStringList>

// Answers the host's password prompt with the answers in turn, a null one cancelling, and
// counts the questions in `asked`. Asked more often than answered, it cancels: a wrong
// password is asked for again, and no test is to go on asking.
inline quintel::uad::PasswordPrompt answeringPasswords(const QStringList& answers, int* asked)
{
    return [answers, asked](QWidget*) -> std::optional<QString> {
        const QString answer = answers.value((*asked)++);
        return answer.isNull() ? std::nullopt : std::optional<QString>(answer);
    };
}
