// The date and time entry routines, over any typed text.
#include "FuzzSupport.h"

#include "datetime/modDataHora.h"
#include "errors/modErros.h"
#include "platform/MessageBox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    platform::ScopedMessageBoxFake boxes; // a refusal shows a box; nobody is there to close it
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first bytes double as options, so one corpus exercises every mode. The low bit of byte 0
    // picks month-year. Byte 1's parity picks '+' or '-'. Byte 2 modulo 5 gives 0–4, and 2 when
    // there is no byte 2.
    const bool monthYear = size > 0 && (data[0] & 1);
    try {
        modDataHora::ValidateDate(text, monthYear);
        std::int16_t key = size > 1 ? std::int16_t(data[1] % 2 ? '+' : '-') : std::int16_t('+');
        modDataHora::ChangeDate(text, key, monthYear);
        // end is the first half of the text; for example, "10/05/2024" gives "10/05".
        QString start = text, end = text.left(text.size() / 2);
        modDataHora::ConfereDatasPeriodo(start, end, monthYear);
        modDataHora::DateToText(modDataHora::TextToDate(text), monthYear);
        modDataHora::MonthYearToDate(text);
        modDataHora::TimeToMinutes(text);
        modDataHora::TimeToHours(text);
        modDataHora::ValidateTime(text, size > 2 ? data[2] % 5 : 2, monthYear, !monthYear);
        modDataHora::NumeroMes(text);
    } catch (...) {
        // Any exception is recorded and the input still counts as a completed run.
        modErros::CaptureCurrentException();
    }
    return 0;
}
