#pragma once

#include "platform/ScopedValue.h"

#include <QString>

#include <functional>
#include <memory>

namespace engine
{
class Application;
class RowSet;
} // namespace engine

namespace modMotorRel
{

// The process's one engine application object, created on first use.
std::shared_ptr<engine::Application> GetMotorRelApp();
void ReleaseMotorRelApp();
bool HasMotorRelApp();

// Writes the rows of a data object into a fixed-width text file, says so, and opens the
// file in the user's text editor.
void debug_rel_DumpDados(std::shared_ptr<engine::RowSet> dados, QString &caminho);

// A constant the module keeps for callers that want a default dump path.
inline const QString kCaminhoDumpPadrao = QStringLiteral("C:\\Dados_Dump.txt");

// How the application object is created; a factory that gives nothing means the engine
// cannot be created. Tests install their own with the guard.
using ApplicationFactory = std::function<std::shared_ptr<engine::Application>()>;
class ScopedApplicationFactory : public platform::ScopedValue<ApplicationFactory>
{
public:
    explicit ScopedApplicationFactory(ApplicationFactory factory);
};

} // namespace modMotorRel
