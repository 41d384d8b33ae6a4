/*
 * Keeps read-only file mappings alive when the file shrinks underneath them. map() records each
 * mapping's address range in one of 64 global slots. A process-wide SIGBUS handler, installed
 * once, looks for the faulting address in those slots. When it finds it, it puts a zero page over
 * the faulting page and marks that slot stale. Faults outside every slot go to the handler that
 * was there before, or to the default action. unmap() frees the slot before unmapping, and stale()
 * reads the slot's flag.
 */
#include "MappedFile.h"

#include <QFile>

#include <array>
#include <csignal>
#include <cstdint>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace folha
{

namespace
{

// The live mappings, read by the signal handler: plain atomics, no locks.
struct Slot {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> stale{false};
};
// At most 64 mappings can be live at once; with all slots taken, map() gives the mapping back and
// fails.
std::array<Slot, 64> g_slots;
std::mutex g_slotsMutex; // only for taking and giving back slots, never in the handler
struct sigaction g_previous {
};

void onSigbus(int signal, siginfo_t *info, void *context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot &slot : g_slots) {
        const std::uintptr_t begin = slot.begin.load();
        if (begin != 0 && address >= begin && address < slot.end.load()) {
            const std::uintptr_t pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
            // Rounds down to the start of the page: with 4096-byte pages, address 0x12345 gives
            // 0x12000.
            void *page = reinterpret_cast<void *>(address & ~(pageSize - 1));
            // MAP_FIXED replaces just that page with anonymous zeros, so the interrupted read
            // resumes and reads zeros instead of faulting again.
            if (mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
                MAP_FAILED) {
                slot.stale.store(true);
                return;
            }
        }
    }
    // Not one of ours: whatever handled it before does.
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction)
            g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN &&
        g_previous.sa_handler) {
        g_previous.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
}

void installHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {
        };
        action.sa_sigaction = onSigbus;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previous);
    });
}

} // namespace

MappedFile::~MappedFile()
{
    unmap();
}

bool MappedFile::map(QFile &file, qint64 size)
{
    unmap();
    installHandler();
    uchar *mapped = file.map(0, size);
    if (!mapped)
        return false;
    m_file = &file;
    m_data = reinterpret_cast<const char *>(mapped);
    m_size = size;
    std::lock_guard lock(g_slotsMutex);
    for (std::size_t i = 0; i < g_slots.size(); ++i) {
        if (g_slots[i].begin.load() == 0) {
            g_slots[i].stale.store(false);
            // end is stored before begin because the handler treats a nonzero begin as a live
            // slot; it must never see a new begin with an old end.
            g_slots[i].end.store(reinterpret_cast<std::uintptr_t>(m_data) + std::uintptr_t(size));
            g_slots[i].begin.store(reinterpret_cast<std::uintptr_t>(m_data));
            m_slot = int(i);
            return true;
        }
    }
    // Every slot taken: no mapping without its guard.
    file.unmap(mapped);
    m_file = nullptr;
    m_data = nullptr;
    return false;
}

void MappedFile::unmap()
{
    if (!m_data)
        return;
    if (m_slot >= 0) {
        std::lock_guard lock(g_slotsMutex);
        // Clearing begin first takes the slot out of the handler's search before the memory is
        // unmapped.
        g_slots[std::size_t(m_slot)].begin.store(0);
        g_slots[std::size_t(m_slot)].end.store(0);
    }
    m_file->unmap(reinterpret_cast<uchar *>(const_cast<char *>(m_data)));
    m_file = nullptr;
    m_data = nullptr;
    m_slot = -1;
}

bool MappedFile::stale() const
{
    return m_slot >= 0 && g_slots[std::size_t(m_slot)].stale.load();
}

} // namespace folha
