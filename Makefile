# Two commands matter: `make run` and `make test`. Both install what is missing first.
JOBS  ?= $(shell nproc)
DATA  ?= $(CURDIR)/data
BUILD_RUN  := build/run
BUILD_TEST := build/asan
BUILD_BENCH := build/bench
CMAKE_GEN := -G Ninja

.PHONY: deps run test bench build clean format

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

format:
	find src tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
