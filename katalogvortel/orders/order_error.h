#pragma once
// The failure of an order step (quantity, printing, purchaser file); its message is for the user
// and reaches the exception report.
#include <QString>

#include <stdexcept>

class OrderError : public std::runtime_error {
public:
    explicit OrderError(const QString& message) : std::runtime_error(message.toStdString()) {}
};
