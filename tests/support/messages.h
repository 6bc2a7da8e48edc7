#pragma once
// The text of the error an action raises, for tests that compare it.

#include "common/errors.h"

#include <QString>
#include <functional>

namespace vardel::test {

// The message of the vardel::Exception `action` throws, or "<no error>".
inline QString messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace vardel::test
