#pragma once

#include <QString>

#include <cstdint>

namespace modFiles
{

// The separator every routine of this module recognises.
QChar Separador();

bool ArquivoExiste(const QString &caminho);
bool PastaExiste(const QString &caminho);
QString AddBackslash(const QString &caminho);
bool CriarPastas(const QString &caminho);

// Path and drive helpers. A drive part is a letter and ":" ("C:", case kept) or a share, two
// separators, a server and a share name ("//srv/dados" on POSIX); they keep their text rules.
QString GetDriveName(const QString &caminho);
QString GetFolderPart(const QString &caminho);
QString GetFilePart(const QString &caminho);

// Whether the drive part can be reached, and its kind: 0 none or unknown, 1 removable, 2 fixed,
// 3 network, 4 optical, 5 RAM. A path without a drive part is false and 0 without asking the
// system. On POSIX the drive part is asked for as the system reads that text: "C:" is a name in
// the current folder and "//srv/dados" the path the kernel resolves; the kind is that of the file
// system holding it (see platform/Volumes.h). A missing one is false and 0.
bool IsDriveReady(const QString &caminho);
std::int32_t DriveType(const QString &caminho);

// The temporary-files folder with its trailing separator; empty after a failure, which shows
// the system-error message. On POSIX: $TMPDIR, else /tmp, made absolute and not checked for
// existence; the failure is a path too long for any system call (PATH_MAX, not a fixed buffer).
QString GetTempFolder();

// A new unique name in the temporary folder, its file name beginning with the prefix's first
// three characters and ending in ".tmp". The file is created atomically and deleted again, so
// none is left behind; the name is free only until another program takes it. Empty after a
// failure, shown as a system error once. A prefix holding a separator is refused (EINVAL), as
// the name would leave the temporary folder.
QString CriarNomeArquivoTemp(const QString &prefixo);

// Deletes a file, clearing its read-only protection first; true also when there is no such
// file, false when a step fails (nothing is shown). On POSIX a file held open can be deleted,
// and the protection of a file that another name (a link) still reaches is left as it is.
bool ApagarArquivo(const QString &caminho);

// Bytes free for the caller on the drive of the path, in 64 bits (a 32-bit count would answer
// 0 for any drive with 2 GB or more free). On POSIX a path without a drive part is answered by
// the file system that holds the path itself (its nearest existing folder when the name does
// not exist yet), not by the current folder's. A failed system call shows the system-error
// message and gives 0; no error leaves the routine.
std::int64_t GetFreeSpace(const QString &caminho);

} // namespace modFiles
