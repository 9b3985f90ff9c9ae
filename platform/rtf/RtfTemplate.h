#pragma once

#include "platform/rtf/RtfTokens.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace rtf {

/// Where in a template something is: the paragraph (counted from 1 in the document's text)
/// and the marker as the writer typed it.
struct Place {
    int paragraph = 0;
    QString marker;
    QString describe() const;
};

/// A merge that could not be done: unreadable template, error in the template, a field the
/// data does not have, a result that cannot be written or opened. The text says which.
class MergeError : public std::runtime_error {
public:
    explicit MergeError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

/// A template that cannot be merged: the message names the place, as in
/// "Template error in paragraph 3, «SCAN C»: the block is never closed by «ENDSCAN»".
class TemplateError : public MergeError {
public:
    TemplateError(const Place& place, const QString& problem);
    const Place& place() const { return m_place; }
    const QString& problem() const { return m_problem; }

private:
    Place m_place;
    QString m_problem;
};

/// A value named by a marker: a column of dataset A to I, or a variable.
struct ValueRef {
    int dataset = -1;  // 0 for A ... 8 for I; -1 for a variable
    QString name;      // column or variable name, upper case
};

struct Operand {
    enum class Kind { Value, Text, Number, Rows };
    Kind kind = Kind::Text;
    ValueRef ref;      // Value
    QString text;      // Text, and the typed number
    double number = 0; // Number
    int dataset = -1;  // Rows: true when the dataset has a row
};

struct Condition {
    bool negate = false;
    Operand left;
    QString op;  // empty: the left operand alone is tested
    Operand right;
};

/// A part of a parsed template.
struct Node {
    enum class Kind { Tokens, Value, Scan, If };
    Kind kind = Kind::Tokens;
    int from = 0, to = 0;  // Tokens: the token range written as it is (marker text left out)
    Place place;
    ValueRef ref;          // Value
    QString format;        // Value: what follows "|" in the marker
    int dataset = -1;      // Scan
    int ordinal = 0;       // Scan: 1 for the first SCAN of the template
    Condition condition;   // If
    std::vector<Node> body, otherwise;  // Scan: body; If: the two branches
    int bodyFrom = 0, bodyTo = 0;       // token ranges of the branches, for leaving them out
    int elseFrom = 0, elseTo = 0;       // If: the «ELSE» marker's own tokens
    int otherFrom = 0, otherTo = 0;
};

/// An RTF template read and checked: its tokens and the tree of markers. Throws TemplateError
/// for a malformed template, before anything is merged.
class Template {
public:
    static Template parse(const QByteArray& rtf);

    const QByteArray& source() const { return m_source; }
    const std::vector<Token>& tokens() const { return m_tokens; }
    /// Tokens that belong to markers and are never written.
    bool consumed(int token) const { return m_consumed[size_t(token)]; }
    const std::vector<Node>& nodes() const { return m_nodes; }
    int scanCount() const { return m_scanCount; }

private:
    friend class TemplateParser;
    QByteArray m_source;
    std::vector<Token> m_tokens;
    std::vector<bool> m_consumed;
    std::vector<Node> m_nodes;
    int m_scanCount = 0;
};

/// The dataset index of an alias letter A..I (either case), or -1.
int datasetIndex(QChar letter);
constexpr int kDatasetCount = 9;

} // namespace rtf
