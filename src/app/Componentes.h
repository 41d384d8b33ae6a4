#pragma once

#include "platform/ScopedValue.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// The outside components the main window calls, as it calls them. Each command creates a
// fresh instance through a factory; a factory that gives nothing means the component cannot
// be created. Tests put recording fakes in place with the scoped guards.

class IZVFolha
{
public:
    virtual ~IZVFolha() = default;
    virtual void setArquivoRelatorio(QString arquivo) = 0;
    virtual void setTitulo(QString titulo) = 0;
    virtual void Exibir(std::int32_t &numero32, std::int16_t &numero16) = 0;
};

class IZVFerramentas
{
public:
    virtual ~IZVFerramentas() = default;
    virtual void Executar(QObject *&objeto, QString comando) = 0;
};

namespace componentes
{

using FolhaFactory = std::function<std::unique_ptr<IZVFolha>()>;
using FerramentasFactory = std::function<std::unique_ptr<IZVFerramentas>()>;

std::unique_ptr<IZVFolha> criarZVFolha();
std::unique_ptr<IZVFerramentas> criarZVFerramentas();

// Installs the factories the program uses (main() does this once).
void definirFabricas(FolhaFactory folha, FerramentasFactory ferramentas);

class ScopedFolhaFactory : public platform::ScopedValue<FolhaFactory>
{
public:
    explicit ScopedFolhaFactory(FolhaFactory factory);
};

class ScopedFerramentasFactory : public platform::ScopedValue<FerramentasFactory>
{
public:
    explicit ScopedFerramentasFactory(FerramentasFactory factory);
};

} // namespace componentes
