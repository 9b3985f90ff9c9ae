#pragma once

#include "core/MessageService.h"

/// Messages of the data module before the window layer takes over: printed on standard error.
class StderrMessages final : public MessageService {
public:
    void showMessage(const QString& text) override;
};
