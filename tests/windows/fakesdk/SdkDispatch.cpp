/*
 * Exposes an SDK component through DispatchObject. Each SDK operation is registered under its own
 * name with an exact argument count and strict readers for each argument. Integer stores an
 * operation's return value as VT_I4, Void registers a zero-argument call with no result, and the
 * text readers store BSTRs. Every registration passes through Guard, so an exception from the
 * component becomes MethodFailure and then DISP_E_EXCEPTION.
 */
#include "SdkDispatch.h"

#include <exception>

#include "common/Utf.h"

namespace quelvar::fakesdk {
namespace {

class SdkDispatch : public DispatchObject {
 public:
  // The lambdas capture `s` by reference. That stays valid because sdk_ holds the component for
  // the object's whole life and is set before the body runs.
  explicit SdkDispatch(std::unique_ptr<sdk::RepSdk> component) : sdk_(std::move(component)) {
    sdk::RepSdk& s = *sdk_;
    Integer(u"DefinirPortaComunicacao", 1,
            [&s](const Arguments& a) { return s.DefinirPortaComunicacao(a.Integer(0)); });
    Integer(u"DefinirParametrosComunicacao", 4, [&s](const Arguments& a) {
      return s.DefinirParametrosComunicacao(a.Text(0), a.Text(1), a.Text(2), a.Integer(3));
    });
    Integer(u"DefinirLocal", 1, [&s](const Arguments& a) { return s.DefinirLocal(a.Text(0)); });
    Integer(u"DefinirEmpregador", 4, [&s](const Arguments& a) {
      return s.DefinirEmpregador(a.Text(0), a.Text(1), a.Text(2), a.Integer(3));
    });
    Void(u"InicializarListaFuncionarios", [&s] { s.InicializarListaFuncionarios(); });
    // Arguments 7 and 8 must be VARIANT_BOOL; any other kind fails with a type mismatch.
    Integer(u"IncluirFuncionariosLista", 9, [&s](const Arguments& a) {
      return s.IncluirFuncionariosLista(a.Text(0), a.Text(1), a.Text(2), a.Text(3), a.Text(4),
                                        a.Text(5), a.Text(6), a.Boolean(7), a.Boolean(8));
    });
    Integer(u"IncluirCpfFuncionarioListaExclusao", 1,
            [&s](const Arguments& a) { return s.IncluirCpfFuncionarioListaExclusao(a.Text(0)); });
    Void(u"InicializarListaBio", [&s] { s.InicializarListaBio(); });
    Integer(u"IncluirCpfFuncionarioListaBio", 1,
            [&s](const Arguments& a) { return s.IncluirCpfFuncionarioListaBio(a.Text(0)); });
    Integer(u"IncluirFuncionarioListaBio", 2, [&s](const Arguments& a) {
      return s.IncluirFuncionarioListaBio(a.Text(0), a.Text(1));
    });
    Integer(u"IncluirFuncionarioListaBioDuasDigitais", 3, [&s](const Arguments& a) {
      return s.IncluirFuncionarioListaBioDuasDigitais(a.Text(0), a.Text(1), a.Text(2));
    });
    Integer(u"SolicitarRegistroNsr", 1,
            [&s](const Arguments& a) { return s.SolicitarRegistroNsr(a.Integer(0)); });
    Integer(u"LerPosicaoFuncionario", 1,
            [&s](const Arguments& a) { return s.LerPosicaoFuncionario(a.Integer(0)); });
    Integer(u"LerPosicaoListaBio", 1,
            [&s](const Arguments& a) { return s.LerPosicaoListaBio(a.Integer(0)); });
// For each listed name, registers a zero-argument method that returns an integer. `u"" #name`
// turns the macro argument into a UTF-16 literal.
#define QUELVAR_FAKE_INTEGER_CALL(name) \
  Integer(u"" #name, 0, [&s](const Arguments&) { return s.name(); });
    QUELVAR_SDK_INTEGER_CALLS(QUELVAR_FAKE_INTEGER_CALL)
#undef QUELVAR_FAKE_INTEGER_CALL
#define QUELVAR_FAKE_TEXT_READER(name) \
  Add(u"" #name, 0, Guard([&s](const Arguments&, VARIANT* r) { SetText(r, s.name()); }));
    QUELVAR_SDK_TEXT_READERS(QUELVAR_FAKE_TEXT_READER)
#undef QUELVAR_FAKE_TEXT_READER
  }

 private:
  // Component failures travel as automation exceptions, as a real server's do.
  static Method Guard(Method method) {
    // ArgumentError has no std::exception base, so it passes through Guard untouched and Invoke
    // still answers DISP_E_TYPEMISMATCH.
    return [method](const Arguments& a, VARIANT* r) {
      try {
        method(a, r);
      } catch (const std::exception& e) {
        throw MethodFailure{MessageOf(e)};
      }
    };
  }
  template <typename F>
  void Integer(std::u16string name, UINT arity, F call) {
    // The call's int32 result is written as VT_I4 when the caller asked for a result.
    Add(std::move(name), arity,
        Guard([call](const Arguments& a, VARIANT* r) { SetInteger(r, call(a)); }));
  }
  template <typename F>
  void Void(std::u16string name, F call) {
    // The arity is fixed at zero, and the result stays VT_EMPTY as Invoke set it.
    Add(std::move(name), 0, Guard([call](const Arguments&, VARIANT*) { call(); }));
  }

  std::unique_ptr<sdk::RepSdk> sdk_;
};

}  // namespace

IDispatch* NewSdkDispatch(std::unique_ptr<sdk::RepSdk> component) {
  // The new object holds one reference, so the caller must Release it.
  return new SdkDispatch(std::move(component));
}

}  // namespace quelvar::fakesdk
