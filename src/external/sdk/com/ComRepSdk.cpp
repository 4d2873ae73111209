/*
 * Adapts the clock SDK interface to the vendor's automation server on Windows. Each RepSdk
 * operation is forwarded by name through a DispatchCaller: strings go as BSTR text, integers and
 * Booleans as their VARIANT kinds. ComSdkFactory resolves its ProgID and starts a fresh server
 * object on every Create, then wraps it. COM must already be initialised on the calling thread,
 * either by the factory's own apartment on the thread that built it or by a PreparaThread scope
 * held on a worker.
 */
#include "external/sdk/com/ComRepSdk.h"

#include "common/Utf.h"
#include "external/sdk/com/Dispatch.h"

namespace quelvar::sdk::com {
namespace {

// Every operation of the interface becomes a call by the same name.
class ComRepSdk : public RepSdk {
 public:
  // DispatchCaller takes its own reference, so the caller may release its pointer once this
  // returns.
  explicit ComRepSdk(IDispatch* object) : server_(object) {}

  std::int32_t DefinirPortaComunicacao(std::int32_t porta) override {
    return server_.CallInteger(u"DefinirPortaComunicacao", {porta});
  }
  std::int32_t DefinirParametrosComunicacao(const std::u16string& cpfResponsavel,
                                            const std::u16string& ipAddress,
                                            const std::u16string& chaveComunicacao,
                                            std::int32_t desativarPing) override {
    // Arguments are listed in the server method's parameter order; ArgumentList reverses them for
    // Invoke.
    return server_.CallInteger(
        u"DefinirParametrosComunicacao",
        {Text(cpfResponsavel), Text(ipAddress), Text(chaveComunicacao), desativarPing});
  }
  std::int32_t DefinirLocal(const std::u16string& local) override {
    return server_.CallInteger(u"DefinirLocal", {Text(local)});
  }
  std::int32_t DefinirEmpregador(const std::u16string& razaoSocial, const std::u16string& cnpj_cpf,
                                 const std::u16string& cei,
                                 std::int32_t tipoIdentificador) override {
    return server_.CallInteger(u"DefinirEmpregador",
                               {Text(razaoSocial), Text(cnpj_cpf), Text(cei), tipoIdentificador});
  }
  void InicializarListaFuncionarios() override {
    server_.CallVoid(u"InicializarListaFuncionarios", {});
  }
  std::int32_t IncluirFuncionariosLista(const std::u16string& nome, const std::u16string& cpf,
                                        const std::u16string& cartao,
                                        const std::u16string& cartaoProx,
                                        const std::u16string& teclado,
                                        const std::u16string& nomeExibicao,
                                        const std::u16string& senha, bool verificaBiometria,
                                        bool duplaVerificacao) override {
    // The seven strings become BSTRs, freed after the call, and the two flags become VT_BOOL
    // arguments.
    return server_.CallInteger(
        u"IncluirFuncionariosLista",
        {Text(nome), Text(cpf), Text(cartao), Text(cartaoProx), Text(teclado), Text(nomeExibicao),
         Text(senha), verificaBiometria, duplaVerificacao});
  }
  std::int32_t IncluirCpfFuncionarioListaExclusao(const std::u16string& cpf) override {
    return server_.CallInteger(u"IncluirCpfFuncionarioListaExclusao", {Text(cpf)});
  }
  void InicializarListaBio() override { server_.CallVoid(u"InicializarListaBio", {}); }
  std::int32_t IncluirCpfFuncionarioListaBio(const std::u16string& cpf) override {
    return server_.CallInteger(u"IncluirCpfFuncionarioListaBio", {Text(cpf)});
  }
  std::int32_t IncluirFuncionarioListaBio(const std::u16string& cpf,
                                          const std::u16string& template_) override {
    return server_.CallInteger(u"IncluirFuncionarioListaBio", {Text(cpf), Text(template_)});
  }
  std::int32_t IncluirFuncionarioListaBioDuasDigitais(const std::u16string& cpf,
                                                      const std::u16string& template1,
                                                      const std::u16string& template2) override {
    return server_.CallInteger(u"IncluirFuncionarioListaBioDuasDigitais",
                               {Text(cpf), Text(template1), Text(template2)});
  }
  std::int32_t SolicitarRegistroNsr(std::int32_t nsrSolicitado) override {
    return server_.CallInteger(u"SolicitarRegistroNsr", {nsrSolicitado});
  }
  std::int32_t LerPosicaoFuncionario(std::int32_t index) override {
    return server_.CallInteger(u"LerPosicaoFuncionario", {index});
  }
  std::int32_t LerPosicaoListaBio(std::int32_t posicaoLista) override {
    return server_.CallInteger(u"LerPosicaoListaBio", {posicaoLista});
  }

// Stringizing the name and joining it to the empty u"" literal yields a UTF-16 literal, so each
// operation calls the server method spelled exactly like the C++ method.
#define QUELVAR_COM_INTEGER_CALL(name)         \
  std::int32_t name() override {               \
    return server_.CallInteger(u"" #name, {}); \
  }
  // Expands to one override per name in the SDK's integer list; the text readers below follow the
  // same pattern with CallText.
  QUELVAR_SDK_INTEGER_CALLS(QUELVAR_COM_INTEGER_CALL)
#undef QUELVAR_COM_INTEGER_CALL

#define QUELVAR_COM_TEXT_READER(name)       \
  std::u16string name() override {          \
    return server_.CallText(u"" #name, {}); \
  }
  QUELVAR_SDK_TEXT_READERS(QUELVAR_COM_TEXT_READER)
#undef QUELVAR_COM_TEXT_READER

 private:
  // Returns a view into the caller's string. It stays valid while the argument vector built in the
  // call expression lives, which covers the whole Invoke, because ArgumentList copies the text
  // into a BSTR first.
  static Argument Text(const std::u16string& text) {
    return std::u16string_view(text);
  }

  DispatchCaller server_;
};

// COM on one thread for as long as the scope lives on it.
class ApartamentoThread : public EscopoThread {
 public:
  ApartamentoThread() {
    // S_FALSE: this thread already had COM; it still needs the matching call.
    // RPC_E_CHANGED_MODE: someone chose another apartment; we use theirs.
    uninitialize_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  }
  // Must run on the thread that ran the constructor, since CoUninitialize applies to the calling
  // thread.
  ~ApartamentoThread() override {
    if (uninitialize_) CoUninitialize();
  }
  ApartamentoThread(const ApartamentoThread&) = delete;
  ApartamentoThread& operator=(const ApartamentoThread&) = delete;

 private:
  bool uninitialize_ = false;
};

}  // namespace

// The scope must be destroyed on the thread that requested it, because its destructor
// uninitialises COM for whichever thread runs it.
std::unique_ptr<EscopoThread> ComSdkFactory::PreparaThread() {
  return std::make_unique<ApartamentoThread>();
}

std::unique_ptr<RepSdk> WrapDispatch(IDispatch* object) {
  return std::make_unique<ComRepSdk>(object);
}

// Members are built in declaration order, so COM is initialised on the constructing thread as soon
// as the factory exists. It is uninitialised when apartamento_ is destroyed with the factory.
ComSdkFactory::ComSdkFactory(std::u16string prog_id)
    : prog_id_(std::move(prog_id)), apartamento_(std::make_unique<ApartamentoThread>()) {}

ComSdkFactory::~ComSdkFactory() = default;

std::unique_ptr<RepSdk> ComSdkFactory::Create() {
  CLSID clsid;
  // The ProgID is looked up on every Create, so one that is not registered fails per operation as
  // SdkError carrying the HRESULT text.
  HRESULT hr = CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(prog_id_.c_str()), &clsid);
  if (FAILED(hr)) {
    throw SdkError(
        DescribeHresult("SDK COM: componente " + Utf16ToUtf8(prog_id_) + " não registrado", hr));
  }
  ComRef<IDispatch> object;
  // Both in-process and out-of-process registrations are accepted; the automation interface is
  // requested directly, since every call goes through Invoke.
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                        reinterpret_cast<void**>(object.Receive()));
  if (FAILED(hr)) {
    throw SdkError(DescribeHresult("SDK COM: não foi possível criar " + Utf16ToUtf8(prog_id_), hr));
  }
  // The wrapper adds its own reference, and object releases the one from CoCreateInstance on
  // return, leaving the wrapper as sole owner.
  return WrapDispatch(object.Get());
}

}  // namespace quelvar::sdk::com
