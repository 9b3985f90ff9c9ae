/*
 * Seeds a candidate's dynamic-information rows on the caller's connection and transaction. One
 * query checks whether the candidate has any row; then the same query walks the visible field
 * definitions, while a second query inserts one pair of keys per definition and the inserts are
 * counted.
 */
#include "dynamicinfo/CreateDynamicInfoRows.h"

#include "platform/db/Query.h"

#include <QVariant>

int CreateDynamicInfoRows(db::Connection& connection, db::Transaction& transaction, int candidateKey)
{
    db::Query fields(&connection, &transaction);
    db::Query insert(&connection, &transaction);
    fields.setSql(QStringLiteral("SELECT * from TCandidatoInfDin where dwCandidato =:pdwcandidato "));
    fields.paramByName(QStringLiteral("pdwcandidato")).setAsInteger(candidateKey);
    fields.open();
    // Any existing row, for any field, ends the function here with nothing inserted.
    if (!fields.eof())
        return 0;
    fields.close();
    fields.setSql(QStringLiteral("SELECT * from TCONFIGInfDin Where SEXIBIR = 'S'"));
    fields.open();
    insert.setSql(QStringLiteral("INSERT INTO TCANDIDATOINFDIN (DWCANDIDATO, DWCAMPOINFDIN) VALUES (:pDWCANDIDATO, :pDWCAMPOINFDIN)"));
    int inserted = 0;
    // An empty set of visible definitions inserts nothing and returns 0, the same as the early
    // exit.
    for (; !fields.eof(); fields.next()) {
        insert.paramByName(QStringLiteral("pDWCANDIDATO")).setAsInteger(candidateKey);
        insert.paramByName(QStringLiteral("pDWCAMPOINFDIN")).setAsInteger(fields.fieldByName(QStringLiteral("DWCAMPOINFDIN")).asInteger());
        insert.execSql();
        ++inserted;
    }
    return inserted;
}
