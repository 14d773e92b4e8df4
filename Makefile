# The two commands of the README: `make run` and `make test`. Both install the
# packages the build needs first, once: a stamp in the build folder records
# that scripts/install-deps.sh ran, and it runs again only when the script
# (its package list) changes or the stamp is gone. The build folder is
# configured only when it has no CMake cache yet; after that the build itself
# notices changed CMake files.

BUILD_DIR ?= build
BENCH_DIR ?= build-release
JOBS ?= $(shell nproc)
# Looked up when the build folder is configured, after the packages (ninja
# among them) are installed, so that a fresh machine builds with Ninja too.
GENERATOR = $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# CI treats warnings as errors.
WERROR := $(if $(CI),ON,OFF)
DEPS_STAMP := $(BUILD_DIR)/.deps-installed

.PHONY: deps configure build run test bench clean

deps: $(DEPS_STAMP)

$(DEPS_STAMP): scripts/install-deps.sh
	@bash scripts/install-deps.sh
	@mkdir -p $(BUILD_DIR) && touch $@

# Optimised, without debug information: with it the build folder grows past
# ten gigabytes (every test program carries its own copy of it), more than a
# small machine has free. `make BUILD_TYPE=RelWithDebInfo` keeps it.
BUILD_TYPE ?= Release
BUILD_FLAGS = -O2 -DNDEBUG

$(BUILD_DIR)/CMakeCache.txt: | $(DEPS_STAMP)
	@cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DQF_WERROR=$(WERROR) \
		-DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
		-DCMAKE_CXX_FLAGS_RELEASE="$(BUILD_FLAGS)" -DCMAKE_C_FLAGS_RELEASE="$(BUILD_FLAGS)" >/dev/null

configure: $(BUILD_DIR)/CMakeCache.txt

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the program and what it links; the tests and benchmarks wait for `make test`.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quillframe
	$(BUILD_DIR)/src/app/quillframe $(ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: $(DEPS_STAMP)
	@cmake -S . -B $(BENCH_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DQF_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	@set -e; for b in $$(find $(BENCH_DIR)/bench -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort); do \
		echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR)
