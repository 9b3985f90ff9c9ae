#pragma once

// Internal to the data layer: the values of one execution of a statement, as the server takes
// them.

#include "platform/db/FbClient.h"

#include <QVariant>

#include <vector>

namespace db::detail {

inline constexpr unsigned kCharsetNone = 0;
inline constexpr unsigned kCharsetUtf8 = 4;

struct Planned;

/// An input message built for one execution; owns its metadata. Texts go as UTF8 VARCHAR and
/// numbers as BIGINT or DOUBLE, so the server converts them to the parameter's type with its own
/// rules and messages; only texts for dates are read here (day/month/year).
class InputMessage final {
public:
    InputMessage(fb::Status& st, Firebird::IAttachment* att, Firebird::ITransaction* tra,
                 Firebird::IMessageMetadata* declared, const std::vector<QVariant>& values);
    ~InputMessage();
    InputMessage(const InputMessage&) = delete;
    InputMessage& operator=(const InputMessage&) = delete;

    Firebird::IMessageMetadata* meta() const { return m_meta; }
    void* buffer() { return m_buffer.empty() ? nullptr : m_buffer.data(); }

private:
    void write(fb::Status& st, Firebird::IAttachment* att, Firebird::ITransaction* tra, unsigned i, const Planned& p);

    Firebird::IMessageMetadata* m_meta = nullptr;
    std::vector<unsigned char> m_buffer;
};

} // namespace db::detail
