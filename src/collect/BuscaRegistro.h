#pragma once

#include <cstdint>

#include "clock/TfQuelVar.h"
#include "collect/ResultadoRegistro.h"
#include "collect/TurnoRelogio.h"

namespace quelvar::collect {

// Asks the turn's clock for one NSR and stores and imports its line as the
// collection does (ImportaAfd). The outcome carries what the clock delivered
// and is reported to the turn (TurnoRelogio::Anota) before it is returned;
// SemResposta (janela.Resultado says why), Inexistente and Ignorado (nothing
// delivered) log nothing there: the caller reports them its own way.
ResultadoRegistro BuscaEGrava(TurnoRelogio& turno, clock::TfQuelVar& janela, std::int32_t nsr);

}  // namespace quelvar::collect
