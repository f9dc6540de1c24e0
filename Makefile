# Two commands matter: `make run` and `make test`. Both install what is missing first.
JOBS  ?= $(shell nproc)
DATA  ?= $(CURDIR)/data
BUILD_RUN  := build/run
BUILD_TEST := build/asan
BUILD_BENCH := build/bench
BUILD_FUZZ := build/fuzz
# Seconds each fuzzing harness runs under `make fuzz`.
FUZZ_SECONDS ?= 60
CMAKE_GEN := -G Ninja

.PHONY: deps run run-assets test bench fuzz build clean format format-check

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_RUN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKY_TESTS=OFF
	cmake --build $(BUILD_RUN) -j $(JOBS)

run: build
	@if [ -x $(BUILD_RUN)/src/app/ledger/quorvane-cg ]; then \
	  mkdir -p "$(DATA)" && exec $(BUILD_RUN)/src/app/ledger/quorvane-cg --data "$(DATA)"; \
	else \
	  echo "The ledger program is not built yet: nothing to run." >&2; exit 1; \
	fi

# The fixed-assets register: its own program, on the same program and data directories (the
# same companies) as the ledger.
run-assets: build
	@if [ -x $(BUILD_RUN)/src/app/assets/quorvane-immo ]; then \
	  mkdir -p "$(DATA)" && exec $(BUILD_RUN)/src/app/assets/quorvane-immo --data "$(DATA)"; \
	else \
	  echo "The register program is not built yet: nothing to run." >&2; exit 1; \
	fi

test: deps
	cmake -S . -B $(BUILD_TEST) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKY_SANITIZE=ON
	cmake --build $(BUILD_TEST) -j $(JOBS)
	cd $(BUILD_TEST) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BUILD_BENCH) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKY_TESTS=OFF -DKY_BENCH=ON
	cmake --build $(BUILD_BENCH) -j $(JOBS)
	@for b in $$(find $(BUILD_BENCH)/bench -type f -executable -name '*_bench' | sort); do \
	  echo "== $$b"; $$b || exit 1; done

# libFuzzer programs built with Debian's clang (clang 14), each run FUZZ_SECONDS on its corpus.
fuzz: deps
	cmake -S . -B $(BUILD_FUZZ) $(CMAKE_GEN) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKY_TESTS=OFF -DKY_SANITIZE=ON -DKY_FUZZ=ON
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_all
	bash fuzz/run.sh $(BUILD_FUZZ)/fuzz $(FUZZ_SECONDS)

# Formats every C++ source with the repository's .clang-format; format-check fails on one that
# is not (CI runs it before the build).
format:
	find src tests bench fuzz \( -name '*.h' -o -name '*.cpp' \) -print0 | xargs -0 clang-format -i

format-check:
	@bash tools/check_format.sh

clean:
	rm -rf build
