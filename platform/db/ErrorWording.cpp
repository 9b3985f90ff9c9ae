/*
 * Turns a server error into an operator's sentence, choosing it by the error's primary code and,
 * for a few codes, by the text of the server's message. operatorWording tests the code against the
 * named constants in a fixed order, and the first test that matches decides. The foreign key,
 * arithmetic, conversion and validation cases also read the message: a phrase picks one of two
 * wordings, or a regular expression lifts out the rejected value or the column name to put into
 * the sentence. Errors with code 0 and codes found in no list give an empty text.
 */
#include "platform/db/ErrorWording.h"

#include "platform/db/DbError.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace db {

namespace {

// The server's primary error codes (Firebird's gds codes).
constexpr long kUniqueKey = 335544665, kDuplicateInIndex = 335544349;
constexpr long kForeignKey = 335544466;
constexpr long kLockConflict = 335544345, kLockTimeout = 335544510, kDeadlock = 335544336, kUpdateConflict = 335544451, kConcurrentTransaction = 335544878;
constexpr long kArithmetic = 335544321, kStringTruncation = 335544914, kNumericOutOfRange = 335544779;
constexpr long kConversion = 335544334;
constexpr long kNotValid = 335544347;
constexpr long kCheckConstraint = 335544558;
constexpr long kNoPermission = 335544352;
constexpr long kReadOnly[] = {335544765, 335544361};
constexpr long kDiskFailure[] = {335544344, 335544737};
constexpr long kConnectionLost[] = {335544721, 335544726, 335544727, 335544741, 335544856, 335544648, 335544528};

// Searches the half-open range [first, last), which the callers build from an array's begin and
// end.
bool oneOf(long code, const long* first, const long* last) { return std::find(first, last, code) != last; }

/// The first text in double quotes after `after` in the server's message; empty when none.
QString quotedAfter(const QString& message, const QString& after)
{
    // The search ignores case, and the quote is looked for only after the phrase, so quoted text
    // earlier in the message is skipped; for example `conversion error from string "12a"` gives
    // 12a.
    const qsizetype at = message.indexOf(after, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    // Compiled once and kept for every later call.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    // Empty quotes `""` give an empty capture, which the caller treats the same as finding no
    // value.
    const QRegularExpressionMatch m = quoted.match(message, at + after.size());
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QString operatorWording(const DbError& error)
{
    const long code = error.gdsCode();
    const QString& text = error.message();
    // Errors raised by this layer carry code 0 and get no wording here.
    if (code == 0)
        return {};
    if (code == kUniqueKey || code == kDuplicateInIndex)
        return dbText("A record with this value already exists, and it must be unique. Change the value and save again.");
    // A message saying references are present comes from deleting or rekeying a row that others
    // point to; any other foreign key error means the value points to a row that is gone.
    if (code == kForeignKey) {
        if (text.contains(QLatin1String("references are present"), Qt::CaseInsensitive))
            return dbText("This record is in use by other records, so it cannot be deleted and its code cannot change. "
                          "Remove or change those records first.");
        return dbText("The value chosen no longer exists where it comes from (another operator may have deleted it). "
                      "Choose another and save again.");
    }
    // All five codes get one wording, so a lock wait, a deadlock and a row changed meanwhile read
    // the same to the operator.
    if (code == kLockConflict || code == kLockTimeout || code == kDeadlock || code == kUpdateConflict || code == kConcurrentTransaction)
        return dbText("Another operator is changing this same record right now. Wait a moment and save again; "
                      "your changes are still on the screen.");
    // The arithmetic error's first line names overflow and truncation alike; its second says which.
    if (code == kStringTruncation || (code == kArithmetic && text.contains(QLatin1String("string right truncation"), Qt::CaseInsensitive)))
        return dbText("A text is longer than its field holds. Shorten it and save again.");
    // This test comes after the truncation test, so an arithmetic error whose text names string
    // truncation never reaches it; every other arithmetic error gets the number wording.
    if (code == kNumericOutOfRange || code == kArithmetic)
        return dbText("A number is too large for its field. Check the value and save again.");
    // When no quoted value follows the phrase, the general sentence is used instead of a sentence
    // showing an empty value.
    if (code == kConversion) {
        const QString value = quotedAfter(text, QStringLiteral("conversion error from string"));
        return value.isEmpty() ? dbText("A value is not valid for its field. Check it and save again.")
                               : dbText("\"%1\" is not valid for its field. Check it and save again.").arg(value);
    }
    // Only a null being rejected names its field; the capture is the part after the dot, so
    // `column "ORDERS"."CUSTOMER"` gives CUSTOMER.
    if (code == kNotValid && text.contains(QLatin1String("*** null ***"))) {
        // validation error for column "TABLE"."COLUMN", value "*** null ***"
        static const QRegularExpression column(QStringLiteral("column \"?[^\".,]*\"?\\.\"?([^\".,]*)\"?"));
        const QRegularExpressionMatch m = column.match(text);
        // When the column pattern does not match, control falls through to the general rules
        // wording just below.
        if (m.hasMatch())
            return dbText("The field %1 must be filled in.").arg(m.captured(1));
    }
    if (code == kNotValid || code == kCheckConstraint)
        return dbText("A value is not accepted by the database's rules. Check the values and save again.");
    if (code == kNoPermission)
        return dbText("Your database user has no permission for this. Ask the administrator.");
    // oneOf checks every entry of each array, so adding a code to an array is enough to cover it.
    if (oneOf(code, std::begin(kReadOnly), std::end(kReadOnly)))
        return dbText("The database is read-only: nothing can be saved now.");
    if (oneOf(code, std::begin(kDiskFailure), std::end(kDiskFailure)))
        return dbText("The database could not read or write its file (the disk may be full or failing). "
                      "Tell the person who looks after the computer.");
    if (oneOf(code, std::begin(kConnectionLost), std::end(kConnectionLost)))
        return dbText("The connection to the database was lost. Check the network or the server and try again.");
    // For codes listed nowhere, the caller keeps the server's own text.
    return {};
}

} // namespace db
