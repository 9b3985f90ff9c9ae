#include "search/OptionList.h"

QStringList splitOptionList(const QString& text)
{
    QStringList options = text.split(QLatin1Char(';'));
    // split() gives one piece more than there are separators: the remainder, kept only when
    // it holds something.
    if (options.last().isEmpty())
        options.removeLast();
    return options;
}
