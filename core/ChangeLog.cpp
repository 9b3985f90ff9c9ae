/*
 * Reads the change log for a single record or for all of a candidate's records through one shared
 * query helper, and maps the logged table names to the names the operator knows. The list in
 * recordNames is the one source for both the display names and the order in which loggedTables
 * offers the tables.
 */
#include "core/ChangeLog.h"

#include "core/DataModule.h"
#include "platform/db/DbError.h"

namespace changelog {

namespace {

// Each pair is a table name and the record name shown for it. Its order is the order loggedTables
// returns, and a table missing from here is never offered.
const QList<QPair<QString, QString>>& recordNames()
{
    static const QList<QPair<QString, QString>> names = {
        {QStringLiteral("TCANDIDATO"), QStringLiteral("Candidato")},
        {QStringLiteral("TCANDIDATOCURSO"), QStringLiteral("Escolaridade")},
        {QStringLiteral("TCANDIDATOEMPREGO"), QStringLiteral("Emprego")},
        {QStringLiteral("TCANDIDATOFUNCAO"), QString::fromUtf8("Função pretendida")},
        {QStringLiteral("TCANDIDATOAVALIACAO"), QStringLiteral("Teste/Entrevista")},
        {QStringLiteral("TCANDIDATOINFDIN"), QString::fromUtf8("Informação adicional")},
        {QStringLiteral("TEMPRESA"), QStringLiteral("Empresa")},
        {QStringLiteral("TVAGA"), QStringLiteral("Vaga")},
        {QStringLiteral("TVAGACANDIDATO"), QStringLiteral("Processo seletivo")},
    };
    return names;
}

// Binds values by position, so they must follow the order of the parameters in the SQL. Reads
// columns 0 to 2 as operator, moment and operation. An empty operation gives a null QChar. Only
// db::DbError is swallowed and gives no entry; any other exception passes to the caller.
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
    // A null candidate gives no entry without running a query.
    if (candidate.isNull())
        return std::nullopt;
    return lastEntry(dataModule,
                     QStringLiteral("SELECT FIRST 1 SOPERADOR, DTMOMENTO, SOPERACAO FROM TLOGALTERACAO "
                                    "WHERE DWCANDIDATO = :K ORDER BY DWLOG DESC"),
                     {candidate});
}

QString recordName(const QString& table)
{
    // A linear search, so an unknown table comes back unchanged, e.g. "TXYZ" gives "TXYZ".
    for (const auto& [t, name] : recordNames())
        if (t == table)
            return name;
    return table;
}

const QStringList& loggedTables()
{
    // Built once, on first call, from the pairs' table names in their listed order.
    static const QStringList tables = [] {
        QStringList out;
        for (const auto& entry : recordNames())
            out << entry.first;
        return out;
    }();
    return tables;
}

} // namespace changelog
