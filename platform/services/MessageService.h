#pragma once

#include <QString>

/// How code below the windows tells the operator something. The window layer supplies message
/// boxes; tools print; tests record.
class MessageService {
public:
    virtual ~MessageService() = default;
    /// An informative message with an OK button.
    virtual void showMessage(const QString& text) = 0;
};
