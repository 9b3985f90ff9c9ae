#pragma once

// What one message of the mailbox comes to: its CV texts found and imported, and whether it may
// leave the server.

#include "maillink/CvMailImporter.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace mail {
class MimeMessage;
}

/// The verdict on one message. It may be deleted from the server only when every line of every
/// CV text it carries was stored (`Stored`); a message that is `Kept` must first be written to
/// the kept messages with a note of `reason`; after a `DatabaseFailed` it stays on the server.
struct MessageImport {
    enum class Result { Stored, Kept, DatabaseFailed };
    Result result = Result::Stored;
    QString reason;                      // why it is kept, as the note and the window say it
    QList<CvMessage::Refusal> refusals;  // the lines refused, each with the server's reason
    QByteArray cvTexts;                  // the CV texts not stored whole, as received
};

namespace kept_reason {
inline const QString unreadable = QStringLiteral("ilegível");
inline const QString empty = QStringLiteral("mensagem vazia");
inline const QString notCv = QStringLiteral("não é um CV");
inline const QString refusedLines = QStringLiteral("linhas recusadas");
inline const QString notImported = QStringLiteral("CV não importado");
}

/// One thing found in a message, in the message's order: a CV text, or an attachment that is
/// none (named in `ignored`, for the log).
struct FoundText {
    QByteArray cvText;
    QString ignored;
};

/// The CV texts a message carries, where a person reading it would find them: its attachments
/// that are CV texts; else a CV text in its body; else CV record lines anywhere in its text.
QList<FoundText> cvTextsOf(const mail::MimeMessage& message);

/// Imports every CV text of a message, each in its own transaction. `message` is null when the
/// raw text could not be read as a message at all: CV lines are then looked for in the raw text.
MessageImport importMessage(const mail::MimeMessage* message, const QByteArray& raw, CvMessage& email);

/// What the note of a kept message says about where the message came from.
struct MessageFacts {
    int number = 0;  // on the server, in this session
    int total = 0;
    QString messageId;
    QString sender;
    QString subject;
};

/// The message, as the window and the log name it: number, Message-ID, sender and subject.
QString describeMessage(const MessageFacts& facts);

/// The note kept with a message: when and why it was kept, where it came from, each refused
/// line with the server's reason, and the import's whole log.
QString keptNote(const MessageImport& outcome, const MessageFacts& facts, const QStringList& log, const QDateTime& when);
