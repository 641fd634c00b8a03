# The two set-up commands: `make run` and `make test`.
# Each installs what is missing (apt-get, as root), configures, builds, then runs.
BUILD ?= build
JOBS ?= $(shell nproc)
# Arguments of the program for `make run`, e.g. ARGS=song.zuna.
ARGS ?=

.PHONY: all deps configure build run test clean

all: build

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash tools/run-program.sh $(BUILD) $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

clean:
	rm -rf $(BUILD)
