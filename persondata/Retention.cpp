#include "persondata/Retention.h"

#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"

#include <algorithm>

namespace persondata {

int retentionMonths(const QString& appDir)
{
    try {
        ini::IniFile ini(appDir + QStringLiteral("AP001.INI"));
        return std::max(1, ini.readInteger(QStringLiteral("Privacidade"), QStringLiteral("RetencaoMeses"), kDefaultRetentionMonths));
    } catch (...) {
        return kDefaultRetentionMonths;
    }
}

QDate retentionLimit(const QDate& today, int months) { return today.addMonths(-months); }

QString pastRetentionSql()
{
    // The last contact is the newest of the registration, the consent, the web import's
    // receipt, an evaluation and a selection entry. One anonymised (by his row, not only by a
    // record) is kept for his selection entries and never listed. The registration's index narrows the scan;
    // each candidate's newest dates come from the indexes of his records.
    return QStringLiteral(
        "select c.DWCANDIDATO, c.SNOME, c.DTDATACADASTRO, coalesce(k.DTCONSENTIMENTO, k.DTRECEBIMENTOWEB) as DTCONSENTIMENTO, "
        "nullif(maxvalue(coalesce(c.DTDATACADASTRO, date '1900-01-01'), coalesce(k.DTCONSENTIMENTO, date '1900-01-01'), "
        "  coalesce(k.DTRECEBIMENTOWEB, date '1900-01-01'), "
        "  coalesce((select max(a.DTAVALIACAO) from TCANDIDATOAVALIACAO a where a.DWCANDIDATO = c.DWCANDIDATO), date '1900-01-01'), "
        "  coalesce((select max(v.DTSELECAO) from TVAGACANDIDATO v where v.DWCANDIDATO = c.DWCANDIDATO), date '1900-01-01')), "
        "  date '1900-01-01') as DTULTIMOCONTATO, "
        "(select count(*) from TVAGACANDIDATO v where v.DWCANDIDATO = c.DWCANDIDATO) as NPROCESSOS "
        "from TCANDIDATO c left join TCONSENTIMENTO k on k.DWCANDIDATO = c.DWCANDIDATO "
        "where (c.DTDATACADASTRO < :limite or c.DTDATACADASTRO is null) "
        "and (k.DTCONSENTIMENTO is null or k.DTCONSENTIMENTO < :limite) "
        "and (k.DTRECEBIMENTOWEB is null or k.DTRECEBIMENTOWEB < :limite) "
        "and not exists (select 1 from TCANDIDATOAVALIACAO a where a.DWCANDIDATO = c.DWCANDIDATO and a.DTAVALIACAO >= :limite) "
        "and not exists (select 1 from TVAGACANDIDATO v where v.DWCANDIDATO = c.DWCANDIDATO and v.DTSELECAO >= :limite) "
        "and not (c.SNOME = 'Titular anonimizado' and exists (select 1 from TEXCLUSAOTITULAR e "
        "  where e.DWCANDIDATO = c.DWCANDIDATO and e.SMODO = 'A')) "
        "order by c.DWCANDIDATO");
}

std::vector<int> candidatesPastRetention(db::Connection& connection, db::Transaction& transaction, const QDate& limit, int* inSelection)
{
    db::Query q(&connection, &transaction);
    q.setSql(pastRetentionSql());
    q.paramByName(QStringLiteral("limite")).setAsDate(limit);
    std::vector<int> keys;
    int selected = 0;
    for (q.open(); !q.eof(); q.next()) {
        keys.push_back(q.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger());
        selected += q.fieldByName(QStringLiteral("NPROCESSOS")).asInteger() > 0 ? 1 : 0;
    }
    q.close();
    if (inSelection)
        *inSelection = selected;
    return keys;
}

} // namespace persondata
