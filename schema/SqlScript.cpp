/*
 * Splits isql-style script text into statements and runs them over a connection. `splitSqlScript`
 * walks the text character by character: it keeps quoted text whole, drops comments, and cuts
 * wherever the current terminator appears. `runSqlScript` executes the resulting list with one
 * query and transaction, committing after each metadata change and at each COMMIT statement.
 */
#include "schema/SqlScript.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>

namespace schema {

QStringList splitSqlScript(const QString& script)
{
    static const QRegularExpression setTerm(QStringLiteral(R"(^\s*SET\s+TERM\s+(\S+)\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    // Ends a statement: it trims the text and ignores it if blank. A SET TERM statement is not
    // returned; it only changes the terminator. For example, "SET TERM @ ;" arrives cut at ';' as
    // "SET TERM @", and from then on '@' ends statements.
    auto flush = [&] {
        const QString s = current.trimmed();
        current.clear();
        if (s.isEmpty())
            return;
        if (const auto m = setTerm.match(s); m.hasMatch()) {
            terminator = m.captured(1);
            return;
        }
        statements << s;
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            // Scans to the closing quote, stepping over doubled quotes, so 'it''s' stays one
            // piece. An unclosed quote takes the rest of the script.
            while (j < n && !(script[j] == c && (j + 1 >= n || script[j + 1] != c)))
                j += (script[j] == c) ? 2 : 1;
            current += script.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            const qsizetype j = script.indexOf(QLatin1Char('\n'), i);
            // Stops at the newline without consuming it, so the newline is kept in the statement
            // text.
            i = j < 0 ? n : j;
        } else if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            const qsizetype j = script.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (QStringView(script).mid(i).startsWith(terminator)) {
            i += terminator.size();
            flush();
        } else {
            current += c;
            ++i;
        }
    }
    flush();
    return statements;
}

namespace {

bool changesMetadata(const QString& statement)
{
    // The statements reaching this check were already trimmed by `flush`, so the keyword is
    // matched at the start of the statement. GRANT and REVOKE count as metadata changes too.
    static const QRegularExpression ddl(QStringLiteral(R"(^\s*(CREATE|ALTER|DROP|RECREATE|DECLARE|COMMENT|GRANT|REVOKE)\b)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(statement).hasMatch();
}

bool isCommit(const QString& statement)
{
    // Only the exact text "COMMIT" or "COMMIT WORK" matches, in any case; anything else runs as an
    // ordinary statement.
    return statement.trimmed().compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0 ||
           statement.trimmed().compare(QLatin1String("COMMIT WORK"), Qt::CaseInsensitive) == 0;
}

} // namespace

void runSqlScript(db::Connection& connection, const QString& script)
{
    db::Transaction transaction(&connection);
    db::Query query(&connection, &transaction);
    query.setParamCheck(false);
    for (const QString& statement : splitSqlScript(script)) {
        if (isCommit(statement)) {
            if (transaction.isActive())
                transaction.commit();
            continue;
        }
        query.setSql(statement);
        try {
            query.execSql();
        } catch (const db::DbError& e) {
            // Rolls back the uncommitted work and adds the failing statement's text to the
            // message, keeping the server's error code and SQL state.
            if (transaction.isActive())
                transaction.rollback();
            throw db::DbError(e.message() + QStringLiteral("\nin statement:\n") + statement, e.gdsCode(), e.sqlState());
        }
        query.unprepare();
        // Commits straight after a change to the definitions, so later statements can see the new
        // objects.
        if (changesMetadata(statement))
            transaction.commit();
    }
    if (transaction.isActive())
        transaction.commit();
}

} // namespace schema
