# Kvadrik: the two commands are `make run` and `make test`.
# Both install the Debian packages listed in debian-packages.txt that are missing, configure and build.

BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
JOBS       ?= $(shell nproc)
SECONDS    ?= 300
SEED       ?=
TEST_SEED  ?= 20261213
FUZZ_SECONDS ?= 30
CMAKE_ARGS ?=

PACKAGES := $(shell grep -v '^\s*\#' debian-packages.txt | grep -v '^\s*$$')

.PHONY: all deps configure build run test test-fast install bench monkey fuzz clean

all: build

# Installs only what is missing; needs root (or sudo) the first time.
deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing Debian packages: $$missing"; \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/kvadrik

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@# The monkey of the test run replays one fixed seed, so a run is repeatable; `make monkey` explores.
	@if [ -x tests/quality.sh ]; then MONKEY_SEED=$${MONKEY_SEED:-$(TEST_SEED)} tests/quality.sh; fi

install: build
	cmake --install $(BUILD)

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVADRIK_TESTS=OFF -DKVADRIK_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@if [ -x bench/report.sh ]; then bench/report.sh $(BENCH_BUILD); fi

# Random real X events at the sanitizer build for $(SECONDS) s; SEED=n replays a printed seed.
monkey: deps
	MONKEY_SECONDS=$(SECONDS) MONKEY_SEED=$(SEED) ASAN_BUILD=$(ASAN_BUILD) JOBS=$(JOBS) tests/quality.sh monkey

# Every libFuzzer target for $(FUZZ_SECONDS) s (clang, in build-fuzz).
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) tests/quality.sh fuzz

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) build-fuzz
