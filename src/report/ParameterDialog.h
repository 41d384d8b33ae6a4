#pragma once

#include <QDialog>

#include <memory>
#include <vector>

namespace engine
{
class ParameterFieldDefinition;
}

// One row per parameter: its prompt text and an input that fits its type, with the
// default filled in. Numbers and dates are read in the Brazilian way.
class ParameterDialog final : public QDialog
{
    Q_OBJECT
public:
    using Definition = std::shared_ptr<engine::ParameterFieldDefinition>;

    ParameterDialog(std::vector<Definition> parameters, QWidget *parent = nullptr);

    // Gives each parameter the value of its input; false (with a message) when an input
    // does not hold a value of the parameter's type.
    bool apply();

    void accept() override;

private:
    std::vector<Definition> m_parameters;
    std::vector<QWidget *> m_inputs;
};
