#pragma once

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "search/FilterModel.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

/// Four candidates with functions, competences and dynamic values, the way the filter's cases
/// describe them:
///   1 MARIA SILVA, Campinas, F, "Excel Avançado, Inglês", Parda, function 12; dynamic: Idiomas
///     "Inglês, Espanhol", Anos "10", Nivel Ingles "Avançado"
///   2 JOAO SOUZA, Santos, M, "EXCEL basico", function 13; Anos "5", Nivel Ingles "básico"
///   3 ANA MARIA, Campinas, F; Anos "dez anos"
///   4 PEDRO, Sorocaba, M, function 12; Anos " 7 "
/// Dynamic fields: 1 Idiomas (text), 2 Anos de Experiencia (number), 3 Nivel Ingles (list) in the
/// shown group Perfil; 4 (table kind), 5 (no kind) and 6 (hidden) there too; 7 in a hidden group.
inline void fillSearchData(testing_support::TestDatabase& d)
{
    const char* statements[] = {
        "insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (12, 'Programador')",
        "insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (13, 'Motorista')",
        "insert into TCOR (WCOR, SCOR) values (3, 'Parda')",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME, SCIDADE, SUF, BYSEXO, MCOMPETENCIA, SCORPELE, SEMAIL) values "
        "(1, 'MARIA SILVA', 'Campinas', 'SP', 2, 'Excel Avançado, Inglês', 'Parda', 'maria@example.com')",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME, SCIDADE, SUF, BYSEXO, MCOMPETENCIA) values "
        "(2, 'JOAO SOUZA', 'Santos', 'SP', 1, 'EXCEL basico')",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME, SCIDADE, SUF, BYSEXO) values (3, 'ANA MARIA', 'Campinas', 'SP', 2)",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME, SCIDADE, SUF, BYSEXO) values (4, 'PEDRO', 'Sorocaba', 'SP', 1)",
        "insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (1, 12)",
        "insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (2, 13)",
        "insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (4, 12)",
        "insert into TGRUPOINFDIN (WGRUPO, SNOMEGRUPO, SEXIBIR) values (1, 'Perfil', 'S')",
        "insert into TGRUPOINFDIN (WGRUPO, SNOMEGRUPO, SEXIBIR) values (2, 'Oculto', 'N')",
        "insert into TCONFIGINFDIN (DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, STIPOCAMPOCOMPL, SEXIBIR) "
        "values (1, 1, 'Idiomas', 1, null, 'S')",
        "insert into TCONFIGINFDIN (DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, STIPOCAMPOCOMPL, SEXIBIR) "
        "values (2, 1, 'Anos de Experiencia', 2, null, 'S')",
        "insert into TCONFIGINFDIN (DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, STIPOCAMPOCOMPL, SEXIBIR) "
        "values (3, 1, 'Nivel Ingles', 3, 'básico;Intermediário;Avançado', 'S')",
        "insert into TCONFIGINFDIN (DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, STIPOCAMPOCOMPL, SEXIBIR) "
        "values (4, 1, 'Tabela', 4, 'TFUNCAO', 'S')",
        "insert into TCONFIGINFDIN (DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, STIPOCAMPOCOMPL, SEXIBIR) "
        "values (5, 1, 'Sem tipo', 0, null, 'S')",
        "insert into TCONFIGINFDIN (DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, STIPOCAMPOCOMPL, SEXIBIR) "
        "values (6, 1, 'Escondido', 1, null, 'N')",
        "insert into TCONFIGINFDIN (DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, STIPOCAMPOCOMPL, SEXIBIR) "
        "values (7, 2, 'De grupo oculto', 1, null, 'S')",
        "insert into TCANDIDATOINFDIN (DWCANDIDATO, DWCAMPOINFDIN, SVALORCAMPO) values (1, 1, 'Inglês, Espanhol')",
        "insert into TCANDIDATOINFDIN (DWCANDIDATO, DWCAMPOINFDIN, SVALORCAMPO) values (1, 2, '10')",
        "insert into TCANDIDATOINFDIN (DWCANDIDATO, DWCAMPOINFDIN, SVALORCAMPO) values (1, 3, 'Avançado')",
        "insert into TCANDIDATOINFDIN (DWCANDIDATO, DWCAMPOINFDIN, SVALORCAMPO) values (2, 2, '5')",
        "insert into TCANDIDATOINFDIN (DWCANDIDATO, DWCAMPOINFDIN, SVALORCAMPO) values (2, 3, 'básico')",
        "insert into TCANDIDATOINFDIN (DWCANDIDATO, DWCAMPOINFDIN, SVALORCAMPO) values (3, 2, 'dez anos')",
        "insert into TCANDIDATOINFDIN (DWCANDIDATO, DWCAMPOINFDIN, SVALORCAMPO) values (4, 2, ' 7 ')",
    };
    for (const char* s : statements)
        d.exec(QString::fromUtf8(s));
}

class SearchFixture : public ::testing::Test {
protected:
    SearchFixture() { fillSearchData(database); }

    /// The catalogue as the window loads it.
    FieldCatalogue& catalogue()
    {
        if (!m_catalogue) {
            m_catalogue = std::make_unique<FieldCatalogue>();
            db::Transaction t(&database.connection());
            EXPECT_TRUE(m_catalogue->Load(database.connection(), t).empty());
            t.commit();
        }
        return *m_catalogue;
    }

    /// The candidate keys (the last column) a statement returns, in ascending order.
    std::vector<int> keysOf(const QString& sql)
    {
        db::Transaction t(&database.connection());
        db::Query q(&database.connection(), &t);
        q.setParamCheck(false);
        q.setSql(sql);
        std::vector<int> keys;
        for (q.open(); !q.eof(); q.next())
            keys.push_back(q.field(q.fieldCount() - 1).asInteger());
        q.close();
        t.commit();
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    testing_support::TestDatabase database;

private:
    std::unique_ptr<FieldCatalogue> m_catalogue;
};
