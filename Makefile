# Kvadrik: the two commands are `make run` and `make test`.
# `make run` installs the missing Debian packages of debian-packages.txt (building and running),
# configures, builds the program and starts it. `make test` also installs those of
# debian-packages-test.txt (the test tools), builds the tests and runs them all.

SHELL      := /bin/bash
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
JOBS       ?= $(shell nproc)
SECONDS    ?= 900
SEED       ?=
TEST_SEED  ?= 20261213
FUZZ_SECONDS ?= 30
CMAKE_ARGS ?=
# How long to wait for another package manager (automatic updates, a software centre) to let go
# of the package system before giving up.
LOCK_WAIT  ?= 900

packages = $(shell grep -hv '^\s*\#' $(1) | grep -v '^\s*$$')
RUN_PACKAGES  := $(call packages,debian-packages.txt)
TEST_PACKAGES := $(RUN_PACKAGES) $(call packages,debian-packages-test.txt)

.PHONY: all deps deps-test configure configure-test build build-test run test install bench monkey fuzz format clean

all: build

# Installs only what is missing; needs root (or sudo) the first time. While another package
# manager holds the dpkg or apt lock, apt-get fails at once: it is tried again every 5 s for up to
# $(LOCK_WAIT) s, with one line saying why nothing seems to happen.
define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	[ -n "$$missing" ] || exit 0; \
	echo "Installing missing Debian packages:" $$missing; \
	SUDO=; \
	if [ "$$(id -u)" != 0 ]; then \
	  command -v sudo >/dev/null || { echo "Installing them needs root: run 'make $@' as root, or install sudo." >&2; exit 1; }; \
	  SUDO=sudo; \
	fi; \
	apt_get() { \
	  local waited=0 log rc; log=$$(mktemp); \
	  while :; do \
	    $$SUDO env DEBIAN_FRONTEND=noninteractive apt-get -q "$$@" 2>"$$log" && rc=0 || rc=$$?; \
	    if [ $$rc != 0 ] && grep -qE '/var/lib/dpkg/lock|/var/lib/apt/lists/lock|/var/cache/apt/archives/lock' "$$log" \
	       && [ $$waited -lt $(LOCK_WAIT) ]; then \
	      [ $$waited != 0 ] || echo "Another package manager is busy (it holds the dpkg lock: $$(grep -m1 -oE 'held by process [0-9]+ \([^)]*\)' "$$log" || echo 'process unknown')); waiting up to $(LOCK_WAIT) s for it to finish ..."; \
	      sleep 5; waited=$$((waited + 5)); continue; \
	    fi; \
	    cat "$$log" >&2; rm -f "$$log"; \
	    [ $$rc = 0 ] || [ $$waited = 0 ] || echo "The package system was still locked after $$waited s; try again when the other package manager has finished." >&2; \
	    return $$rc; \
	  done; \
	}; \
	apt_get update && apt_get install -y --no-install-recommends $$missing
endef

deps:
	$(call install_missing,$(RUN_PACKAGES))

deps-test:
	$(call install_missing,$(TEST_PACKAGES))

# The program alone is configured without the tests (their packages may be missing); a build
# folder that `make test` configured keeps its tests.
configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVADRIK_TESTS=OFF $(CMAKE_ARGS)

configure-test: deps-test
	@if [ ! -f $(BUILD)/build.ninja ] || ! grep -qx 'KVADRIK_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt; then \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVADRIK_TESTS=ON $(CMAKE_ARGS); \
	fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

build-test: configure-test
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/kvadrik

test: build-test
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@# The monkey of the test run replays one fixed seed, so a run is repeatable; `make monkey` explores.
	@if [ -x tests/quality.sh ]; then MONKEY_SEED=$${MONKEY_SEED:-$(TEST_SEED)} tests/quality.sh; fi

# A stripped binary, its data files, the menu entry and the icons; through sudo when the
# install prefix is not writable. DESTDIR=<dir> stages the files instead.
install: build
	@prefix=$$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' $(BUILD)/CMakeCache.txt); \
	SUDO=; \
	if [ -z "$(DESTDIR)" ] && [ "$$(id -u)" != 0 ] && [ -d "$$prefix" ] && [ ! -w "$$prefix" ]; then SUDO=sudo; fi; \
	echo "Installing to $(DESTDIR)$$prefix"; \
	$$SUDO env DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --strip

bench: deps-test
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVADRIK_TESTS=OFF -DKVADRIK_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@if [ -x bench/report.sh ]; then bench/report.sh $(BENCH_BUILD); fi

# Random real X events at the sanitizer build for $(SECONDS) s, exploring from a fresh seed;
# SEED=n replays a printed seed.
monkey: deps-test
	MONKEY_SECONDS=$(SECONDS) MONKEY_SEED=$(SEED) ASAN_BUILD=$(ASAN_BUILD) JOBS=$(JOBS) tests/quality.sh monkey

# Every libFuzzer target for $(FUZZ_SECONDS) s (clang, in build-fuzz).
fuzz: deps-test
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) tests/quality.sh fuzz

# Formats the C++ files git tracks under src/, tests/, bench/ and tools/ (clang-format, .clang-format).
format:
	cmake -P cmake/format.cmake

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) build-fuzz
