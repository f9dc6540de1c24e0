# The fuzzing harnesses, one per parser of outside input, and the libraries each one links. Read
# by fuzz/CMakeLists.txt (libFuzzer programs, clang) and tests/fuzz/CMakeLists.txt (the same
# harnesses replaying their inputs as ordinary tests).
set(KY_FUZZ_HARNESSES lists numtext formula rtf sysfile dab zip menu bank fec imports)
set(KY_FUZZ_LIBS_lists platform_lists)
set(KY_FUZZ_LIBS_numtext shared_numtext shared_anomaly)
set(KY_FUZZ_LIBS_formula platform_formula)
set(KY_FUZZ_LIBS_rtf ui_screen_dialogs)
set(KY_FUZZ_LIBS_sysfile platform_sysfile shared_anomaly)
set(KY_FUZZ_LIBS_dab treebase)
set(KY_FUZZ_LIBS_zip platform_zip shared_anomaly)
set(KY_FUZZ_LIBS_menu shell_menu)
set(KY_FUZZ_LIBS_bank ledger_interface_bank shared_anomaly)
set(KY_FUZZ_LIBS_fec ledger_interface_imports)
set(KY_FUZZ_LIBS_imports ledger_interface_imports)
# Inputs once found hostile, replayed beside each harness's corpus.
set(KY_FUZZ_EXTRA_dab ${CMAKE_SOURCE_DIR}/tests/fixtures/hostile/walk-loop-P1eqP0.Dab
                      ${CMAKE_SOURCE_DIR}/tests/fixtures/hostile/walk-loop-back.Dab)
set(KY_FUZZ_EXTRA_menu ${CMAKE_SOURCE_DIR}/tests/fixtures/hostile/deep-nesting-5000.Men)
set(KY_FUZZ_EXTRA_sysfile ${CMAKE_SOURCE_DIR}/tests/fixtures/hostile/kywin-inf-nan.dat)
