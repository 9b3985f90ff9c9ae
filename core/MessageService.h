#pragma once

#include <QString>

/// How the application core tells the operator something. The window layer supplies the real
/// message boxes; tools print; tests record.
class MessageService {
public:
    virtual ~MessageService() = default;
    /// An informative message with an OK button.
    virtual void showMessage(const QString& text) = 0;
};
