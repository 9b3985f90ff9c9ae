#include "core/ChangeLog.h"

#include "core/DataModule.h"
#include "platform/db/DbError.h"

namespace changelog {

namespace {

std::optional<Entry> lastEntry(DataModule& dataModule, const QString& sql, const QVariantList& values)
{
    std::optional<Entry> entry;
    try {
        std::unique_ptr<db::Query> last = dataModule.newQuery();
        last->setSql(sql);
        for (int i = 0; i < values.size(); ++i)
            last->params().at(i).setValue(values[i]);
        last->open();
        if (!last->eof()) {
            const QString operation = last->field(2).asString();
            entry = Entry{last->field(0).asString().trimmed(), last->field(1).asDateTime(),
                          operation.isEmpty() ? QChar() : operation.front()};
        }
        last->close();
    } catch (const db::DbError&) {
        // A database without the change log (not yet updated) tells nothing.
    }
    return entry;
}

} // namespace

std::optional<Entry> lastOfRecord(DataModule& dataModule, const QString& table, const QString& recordKey)
{
    return lastEntry(dataModule,
                     QStringLiteral("SELECT FIRST 1 SOPERADOR, DTMOMENTO, SOPERACAO FROM TLOGALTERACAO "
                                    "WHERE STABELA = :T AND SCHAVE = :K ORDER BY DWLOG DESC"),
                     {table, recordKey});
}

std::optional<Entry> lastOfCandidate(DataModule& dataModule, const QVariant& candidate)
{
    if (candidate.isNull())
        return std::nullopt;
    return lastEntry(dataModule,
                     QStringLiteral("SELECT FIRST 1 SOPERADOR, DTMOMENTO, SOPERACAO FROM TLOGALTERACAO "
                                    "WHERE DWCANDIDATO = :K ORDER BY DWLOG DESC"),
                     {candidate});
}

} // namespace changelog
