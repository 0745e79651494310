# make run   installs missing Debian packages, builds the program and starts it in run/
#            (created if missing, ignored by git)
# make test  installs missing Debian packages, builds the program and its Debian package and
#            runs every test
# make install PREFIX=/usr/local [DESTDIR=...]  installs the programs, manual pages and the rest
# make deb   builds the Debian packages valomire_VERSION_ARCH.deb and
#            valomire-window_VERSION_ARCH.deb here
BUILD ?= build
TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DVALOMIRE_WERROR=ON
endif
JOBS ?= $(shell nproc)

.PHONY: all build run test bench sanitize fuzz fuzz-smoke clean deps-run deps-test deps-ci deps-bench window install package deb

all: build

# tools/install-deps holds the one list of packages; it installs only what is missing.
deps-run deps-test deps-ci deps-bench: deps-%:
	@tools/install-deps $*

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The demo portfolio is written on the first run; rm -rf run starts over.
run: deps-run
	$(MAKE) build
	mkdir -p run
	test -f run/DEMO/PORTFILE || $(BUILD)/valomire-demo --recordings run
	cd run && ../$(BUILD)/valomire

# The same in a window of its own (SDL2) instead of the terminal.
window: deps-run
	$(MAKE) build
	mkdir -p run
	test -f run/DEMO/PORTFILE || $(BUILD)/valomire-demo --recordings run
	cd run && ../$(BUILD)/valomire --display window

# The package's test installs it into a scratch root and runs it from there.
PACKAGE ?= yes
test: deps-test
	$(MAKE) build
	$(if $(filter yes,$(PACKAGE)),$(MAKE) package)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

PREFIX ?= /usr/local
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The packages in $(BUILD)/package, their files dated at the commit's time unless
# SOURCE_DATE_EPOCH says otherwise, so that two builds of one commit are the same bytes;
# make deb copies them here, for apt install ./valomire_*.deb ./valomire-window_*.deb.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
package: deps-test build
	rm -f $(BUILD)/package/*.deb
	cd $(BUILD) && $(if $(SOURCE_DATE_EPOCH),SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH)) cpack -G DEB >/dev/null

deb: package
	cp $(BUILD)/package/*.deb .
	@ls valomire*_*.deb

# The benchmarks, beside their peers (gnuplot, awk, /bin/true).
bench: deps-bench
	$(MAKE) build
	$(BUILD)/bench/valomire_bench $(BENCH_ARGS)

# The tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	$(MAKE) test BUILD=build-sanitize TYPE=Debug PACKAGE=no CMAKE_FLAGS="$(CMAKE_FLAGS) -DVALOMIRE_SANITIZE=ON -DVALOMIRE_BENCH=OFF"

# The fuzz targets, built with clang and libFuzzer; fuzz-smoke runs each for a short while.
fuzz: deps-ci
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALOMIRE_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build-fuzz -j $(JOBS)

FUZZ_SECONDS ?= 20
fuzz-smoke: fuzz
	@for target in build-fuzz/fuzz/fuzz_*; do \
	  name=$$(basename $$target); corpus=fuzz/corpus/$${name#fuzz_}; \
	  mkdir -p fuzz-out/$$name; \
	  echo "== $$name"; \
	  $$target -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -print_final_stats=1 fuzz-out/$$name $$corpus || exit 1; \
	done

clean:
	rm -rf build build-sanitize build-fuzz fuzz-out
