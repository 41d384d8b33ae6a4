#pragma once

#include <QString>

#include <cstdint>
#include <exception>

// The current error record, one per thread, as every handler reads it.
struct ErrObject {
    std::int32_t Number = 0;
    QString Description;
    QString Source;
    QString HelpFile;
    std::int32_t HelpContext = 0;
    std::uint32_t LastDllError = 0;

    // Fills the record and leaves for the nearest handler.
    [[noreturn]] void Raise(std::int32_t number, const QString &source = QString(),
                            const QString &description = QString(),
                            const QString &helpFile = QString(), std::int32_t helpContext = 0);
    void Clear();
};

extern thread_local ErrObject Err;

// The one exception type that carries a raised error up to the nearest handler.
class ErrRaised final : public std::exception
{
public:
    explicit ErrRaised(const ErrObject &err) : m_err(err) {}
    const ErrObject &err() const { return m_err; }
    const char *what() const noexcept override { return "ErrRaised"; }

private:
    ErrObject m_err;
};
