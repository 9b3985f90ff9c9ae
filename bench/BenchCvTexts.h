#pragma once

// The CV data texts of the import benchmarks: a candidate with 3 courses and 3 jobs, the way the
// agency's web form writes them.

#include "schema/PrepareDatabase.h"

#include <QString>
#include <QStringList>

namespace bench {

/// The CPF of the i-th generated candidate, counted from `first` (nine digits).
inline QString generatedCpf(int i, int first = 900000000)
{
    return schema::cpfFromNineDigits(QStringLiteral("%1").arg(first + i, 9, 10, QLatin1Char('0')));
}

/// The lines of the i-th generated CV.
inline QStringList generatedCvLines(int i, int firstCpf = 900000000)
{
    const QString c = generatedCpf(i, firstCpf);
    QStringList lines{QStringLiteral("A0#SCPF#SNOME#DTDATANASC#SCIDADE#SUF#SEMAIL#SFONE1"),
                      QStringLiteral("A1#%1#Candidato Número %2#10/05/1980#São Paulo#SP#c%2@exemplo.com.br#5555-1234").arg(c).arg(i),
                      QStringLiteral("D0#SCPF#SENTIDADE#SNOMECURSO#BYGRAUINSTRUCAO#BYSITUACAO#DTINICIO#DTTERMINO")};
    for (int k = 0; k < 3; ++k)
        lines << QStringLiteral("D1#%1#Escola %2#Curso %3#%4#1#01/02/200%2#01/12/200%2").arg(c).arg(k).arg(i % 50 * 3 + k).arg(k + 2);
    lines << QStringLiteral("F0#SCPF#SCARGO#SNOMEEMPRESA#DTENTRADA#DTSAIDA");
    for (int k = 0; k < 3; ++k)
        lines << QStringLiteral("F1#%1#Cargo %2#Empresa %2#01/03/201%2#01/03/201%3").arg(c).arg(k).arg(k + 1);
    return lines;
}

} // namespace bench
