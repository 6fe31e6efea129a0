// Undefined behaviour is a finding like a crash: the first report ends the fuzzer's run, so
// the input that caused it is kept, also where the libraries were built to carry on.

extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1";
}
