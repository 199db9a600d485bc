/*
 * Turns an errno value into a short Portuguese phrase by a linear search through a fixed table. A
 * number that is not in the table still gives a usable text that carries the number.
 */
#include "base/system_reason.h"

#include <array>
#include <cerrno>
#include <utility>

namespace velorim {

namespace {

// The size must match the entries: a larger one would add {0, nullptr} pairs, and system_reason(0)
// would build a string from null.
const std::array<std::pair<int, const char*>, 18> kReasons{{
    {ENOENT, "o arquivo ou a pasta não existe"},
    {EACCES, "permissão negada"},
    {EPERM, "operação não permitida"},
    {ENOSPC, "o disco está cheio"},
    {EDQUOT, "a cota de disco acabou"},
    {EROFS, "o sistema de arquivos é somente leitura"},
    {EISDIR, "o caminho é uma pasta"},
    {ENOTDIR, "uma parte do caminho não é uma pasta"},
    {ENAMETOOLONG, "o nome do arquivo é longo demais"},
    {ELOOP, "ligações simbólicas demais no caminho"},
    {EIO, "erro de leitura ou gravação no dispositivo"},
    {EMFILE, "arquivos abertos demais"},
    {ENFILE, "arquivos abertos demais no sistema"},
    {EEXIST, "o arquivo já existe"},
    {ENOMEM, "memória insuficiente"},
    {EFBIG, "o arquivo ficou grande demais"},
    {EBUSY, "o arquivo está em uso"},
    {EXDEV, "origem e destino estão em discos diferentes"},
}};

}  // namespace

std::string system_reason(int error_number) {
    for (const auto& [number, text] : kReasons) {
        if (number == error_number) return text;
    }
    return "erro do sistema " + std::to_string(error_number);
}

}  // namespace velorim
