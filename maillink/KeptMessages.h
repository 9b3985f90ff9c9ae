#pragma once

// The messages the mail link could not fully import, kept on disk before they leave the server.

#include <QByteArray>
#include <QString>

/// A folder of kept messages. Each kept message is up to three files sharing one name made from
/// its Message-ID, "KorvaneWeb_" + identifier (+ "_n" when taken):
///   - the name alone: its CV texts that were not stored whole, as received (a CV data text that
///     `korvane-import-cv` imports as it stands); only when the message had any;
///   - ".eml": the whole message, as the server gave it;
///   - ".txt": the note of why it was kept.
/// Every file is on disk (synced) before the message may be deleted.
class KeptMessages final {
public:
    explicit KeptMessages(QString folder);

    const QString& folder() const { return m_folder; }
    /// The first name a message with this identifier takes (no suffix), with the folder.
    QString basePath(const QString& messageId) const;
    /// Writes the files of one kept message under a name no other kept message has; the note's
    /// path, or empty when a file could not be written (then none of them is left).
    QString keep(const QString& messageId, const QByteArray& message, const QByteArray& cvTexts, const QString& note) const;
    /// The kept messages now in the folder (one per name, whichever of its files are there).
    int count() const;
    /// Moves the files of the kept message that `path` is one of into the "reimportados"
    /// subfolder, once it was imported whole; false when it could not be moved.
    static bool setAsideImported(const QString& path);

private:
    QString m_folder;
};
