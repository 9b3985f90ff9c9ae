/*
 * Prints each message to standard error, one line per message.
 */
#include "app/StderrMessages.h"

#include <cstdio>

void StderrMessages::showMessage(const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }
