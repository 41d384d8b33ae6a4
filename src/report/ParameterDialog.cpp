/*
 * Builds a modal form with one row per report parameter and, on OK, writes the inputs back into
 * the parameters. The constructor makes each input with inputFor and stores it in m_inputs at the
 * same index as its definition in m_parameters, and apply relies on that pairing. accept closes
 * the dialog only when apply sets every parameter; Cancel goes through the plain reject and sets
 * nothing.
 */
#include "ParameterDialog.h"

#include "report/engine/ParameterFieldDefinition.h"

#include "errors/modErros.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Type = engine::ParameterFieldDefinition::ValueType;

namespace
{

// Built on the first call and shared by the display in inputFor and the parsing in apply, so both
// use the same separators.
const QLocale &brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// Picks the widget by the parameter's value type and fills it with the current value, or with
// today's date and time when a date has none; String falls through to the plain line edit after
// the switch.
QWidget *inputFor(const engine::ParameterFieldDefinition &p, QWidget *parent)
{
    const QVariant initial = p.value();
    switch (p.ValueType_()) {
    case Type::Boolean: {
        auto *box = new QCheckBox(parent);
        box->setChecked(initial.toBool());
        return box;
    }
    case Type::Date: {
        auto *edit =
            new QDateEdit(initial.isValid() ? initial.toDate() : QDate::currentDate(), parent);
        edit->setDisplayFormat(u"dd/MM/yyyy"_s);
        edit->setCalendarPopup(true);
        return edit;
    }
    case Type::DateTime: {
        auto *edit = new QDateTimeEdit(
            initial.isValid() ? initial.toDateTime() : QDateTime::currentDateTime(), parent);
        edit->setDisplayFormat(u"dd/MM/yyyy HH:mm"_s);
        edit->setCalendarPopup(true);
        return edit;
    }
    case Type::Number:
    case Type::Currency: {
        auto *edit = new QLineEdit(parent);
        // With the Brazilian locale a Currency value of 1234.5 shows as 1.234,50.
        if (initial.isValid())
            edit->setText(brazil().toString(initial.toDouble(), 'f',
                                            p.ValueType_() == Type::Currency ? 2 : -1));
        edit->setPlaceholderText(u"0,00"_s);
        edit->setAlignment(Qt::AlignRight);
        return edit;
    }
    case Type::String: break;
    }
    auto *edit = new QLineEdit(initial.toString(), parent);
    return edit;
}

} // namespace

ParameterDialog::ParameterDialog(std::vector<Definition> parameters, QWidget *parent)
    : QDialog(parent), m_parameters(std::move(parameters))
{
    setObjectName(u"ParameterDialog"_s);
    setWindowTitle(u"Parâmetros do relatório"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"Informe os valores para emitir o relatório:"_s, this));
    auto *form = new QFormLayout;
    layout->addLayout(form);
    for (const Definition &p : m_parameters) {
        QWidget *input = inputFor(*p, this);
        // Each input gets an object name from the parameter name; the label falls back to the name
        // when the prompt is empty and becomes the input's buddy.
        input->setObjectName(u"param_"_s + p->Name());
        const QString prompt = p->Prompt().isEmpty() ? p->Name() : p->Prompt();
        auto *label = new QLabel(prompt, this);
        label->setBuddy(input);
        form->addRow(label, input);
        m_inputs.push_back(input);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"&OK"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"&Cancelar"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Stops at the first parameter that fails: the earlier ones keep the values just set, focus goes
// to the failing input and the dialog stays open.
bool ParameterDialog::apply()
{
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        const Definition &p = m_parameters[i];
        QWidget *input = m_inputs[i];
        QVariant value;
        // A QDateEdit is also a QDateTimeEdit, so the one date branch serves both widgets and the
        // parameter's type picks whether the date alone or the date and time is kept.
        if (auto *box = qobject_cast<QCheckBox *>(input)) {
            value = box->isChecked();
        } else if (auto *dateTime = qobject_cast<QDateTimeEdit *>(input)) {
            value = p->ValueType_() == Type::Date ? QVariant(dateTime->date())
                                                  : QVariant(dateTime->dateTime());
        } else if (auto *edit = qobject_cast<QLineEdit *>(input)) {
            const QString text = edit->text().trimmed();
            if (p->ValueType_() == Type::Number || p->ValueType_() == Type::Currency) {
                bool ok = false;
                // The currency sign is dropped first, so "R$ 1.234,50" reads as 1234.5; text the
                // locale cannot read, an empty field included, fails here.
                const double number =
                    brazil().toDouble(QString(text).remove(u"R$"_s).trimmed(), &ok);
                if (!ok) {
                    platform::MsgBox(u"O valor de '"_s +
                                         (p->Prompt().isEmpty() ? p->Name() : p->Prompt()) +
                                         u"' não é um número válido."_s,
                                     platform::MsgIcon::Exclamation);
                    edit->setFocus();
                    edit->selectAll();
                    return false;
                }
                value = number;
            } else {
                value = text;
            }
        }
        // The parameter itself may still refuse the value; its error is captured and its
        // description shown.
        try {
            p->SetCurrentValue(value);
        } catch (...) {
            modErros::CaptureCurrentException();
            platform::MsgBox(Err.Description, platform::MsgIcon::Exclamation);
            input->setFocus();
            return false;
        }
    }
    return true;
}

void ParameterDialog::accept()
{
    if (apply())
        QDialog::accept();
}
