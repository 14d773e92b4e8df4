# The two commands of the README: `make run` and `make test`. Both install the
# packages the build needs first (scripts/install-deps.sh does nothing when
# everything is there).

BUILD_DIR ?= build
BENCH_DIR ?= build-release
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# CI treats warnings as errors.
WERROR := $(if $(CI),ON,OFF)

.PHONY: deps configure build run test bench clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DQF_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/app/quillframe $(ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps
	@cmake -S . -B $(BENCH_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DQF_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	@set -e; for b in $$(find $(BENCH_DIR)/bench -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort); do \
		echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR)
