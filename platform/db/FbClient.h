#pragma once

// Internal to the data layer: access to the Firebird client library. Nothing outside
// platform/db includes this header, so the rest of the program never sees Firebird's types.

#include <firebird/Interface.h>

#include <QString>

namespace db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

/// A status wrapper that throws Firebird::FbException; convert with rethrow().
class Status final {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* operator&() { return &m_wrapper; }

private:
    Firebird::IStatus* m_status;
    Firebird::ThrowStatusWrapper m_wrapper;
};

/// Throws db::DbError with the server's text, error code and SQLSTATE.
[[noreturn]] void rethrow(const Firebird::FbException& e);

/// Makes sure the embedded engine can keep its lock files before the first attachment.
void prepareEnvironment();

} // namespace db::fb
