#pragma once

#include "tests/support/TestDatabase.h"

/// Two companies (texts that SQL and markup would misread) with five vacancies, and selection
/// processes on three of them:
///   company 1 "Alfa & <Cia>": 10 Programador (TI, Efetiva, Aberta, opened 01/09/2003),
///     11 Analista (TI, Temporária, Fechada, 15/09/2003), 12 Copeiro (no segment, Efetiva,
///     situation "O'Brien & <b>", 01/10/2003)
///   company 2 "Beta 'B'": 20 Programador (Comércio, Efetiva, Aberta, 30/09/2003), 21 Vendedor
///     (Comércio, Efetiva, no situation, no opening date)
///   processes: ANA in 10 (Entrevistado) and 11 (Aprovado); BRUNO in 10 with no status; CARLA in
///     20 (Entrevistado); DANI in 20 (Aprovado)
inline void fillVacancyData(testing_support::TestDatabase& d)
{
    const char* statements[] = {
        "insert into TVAGACANDSTATUS (BYSTATUS, SDESCRSTATUS) values (1, 'Entrevistado')",
        "insert into TVAGACANDSTATUS (BYSTATUS, SDESCRSTATUS) values (2, 'Aprovado')",
        "insert into TEMPRESA (DWEMPRESA, SNOMEFANTASIA) values (1, 'Alfa & <Cia>')",
        "insert into TEMPRESA (DWEMPRESA, SNOMEFANTASIA) values (2, 'Beta ''B''')",
        "insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA, SSEGMENTO, STIPOVAGA, SSITUACAO, DTABERTURA) values "
        "(10, 'Programador', 1, 'TI', 'Efetiva', 'Aberta', '2003-09-01')",
        "insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA, SSEGMENTO, STIPOVAGA, SSITUACAO, DTABERTURA) values "
        "(11, 'Analista', 1, 'TI', 'Temporária', 'Fechada', '2003-09-15')",
        "insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA, SSEGMENTO, STIPOVAGA, SSITUACAO, DTABERTURA) values "
        "(12, 'Copeiro', 1, null, 'Efetiva', 'O''Brien & <b>', '2003-10-01')",
        "insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA, SSEGMENTO, STIPOVAGA, SSITUACAO, DTABERTURA) values "
        "(20, 'Programador', 2, 'Comércio', 'Efetiva', 'Aberta', '2003-09-30')",
        "insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA, SSEGMENTO, STIPOVAGA, SSITUACAO, DTABERTURA) values "
        "(21, 'Vendedor', 2, 'Comércio', 'Efetiva', null, null)",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME) values (1, 'ANA')",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME) values (2, 'BRUNO')",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME) values (3, 'CARLA')",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME) values (4, 'DANI')",
        "insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO, BYSTATUS) values (10, 1, 1)",
        "insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO, BYSTATUS) values (11, 1, 2)",
        "insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO, BYSTATUS) values (10, 2, null)",
        "insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO, BYSTATUS) values (20, 3, 1)",
        "insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO, BYSTATUS) values (20, 4, 2)",
    };
    for (const char* s : statements)
        d.exec(QString::fromUtf8(s));
}
